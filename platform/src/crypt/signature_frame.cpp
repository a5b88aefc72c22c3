/*
 * Keeps the framing of CMS detached signatures so that later signatures of the same kind can be
 * built by writing fresh headers around a new signature value. Keep walks a DER message down five
 * nested levels. At each level it takes the content bytes that come before the last child, and it
 * stores them together with copies of the signer, the carried certificates, the digest and the key
 * type. Frames are held in a process-wide list guarded by a mutex, newest first, at most one per
 * kind and at most eight in all. Find returns a matching frame, Size and Write rebuild each
 * level's length from the inside out around a value, and SignDigestOf produces such a value.
 */
#include "signature_frame.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "der.h"

namespace zplatform::crypt {

namespace {

constexpr BYTE kOctetString = 0x04;
// The content info, its explicit [0] content, the signed data, the set of
// signer infos and the signer info.
constexpr BYTE kEnclosing[] = {0x30, 0xA0, 0x30, 0x31, 0x30};

// Two empty ranges compare equal without calling memcmp, since their data pointers may then be
// null.
bool SameBytes(std::span<const BYTE> a, const Bytes& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// A few kinds: a process signs with one certificate or a handful.
constexpr std::size_t kKept = 8;
// Guards the list returned by Frames; Find and Keep both hold it while they walk or change the
// list.
std::mutex frames_mutex;
// Kept newest first: Keep removes any frame of the same kind before inserting at the front, so
// each kind appears at most once.
std::vector<std::shared_ptr<const SignatureFrame>>& Frames() {
  static auto* frames = new std::vector<std::shared_ptr<const SignatureFrame>>();  // lives as long as the process
  return *frames;
}

}  // namespace

// The digest is compared by pointer identity, and the carried certificates are compared in order.
// The same certificates in another order, or a null entry, count as a different kind.
bool SignatureFrame::Matches(const SignatureKind& kind) const {
  if (digest_ != kind.digest || keyType_ != kind.keyType || carried_.size() != kind.carried.size() ||
      !SameBytes(kind.signer, signer_))
    return false;
  for (std::size_t i = 0; i < carried_.size(); ++i) {
    const PCCERT_CONTEXT certificate = kind.carried[i];
    if (certificate == nullptr || !SameBytes({certificate->pbCertEncoded, certificate->cbCertEncoded}, carried_[i]))
      return false;
  }
  return true;
}

// Returns a shared pointer, so the frame stays usable by the caller even if a later Keep evicts it
// from the list.
std::shared_ptr<const SignatureFrame> SignatureFrame::Find(const SignatureKind& kind) {
  std::lock_guard lock(frames_mutex);
  for (const auto& frame : Frames())
    if (frame->Matches(kind)) return frame;
  return nullptr;
}

// Any element that is not shaped as expected makes this return without keeping anything. The
// caller can only tell through a later Find.
void SignatureFrame::Keep(const SignatureKind& kind, std::span<const BYTE> der) {
  auto frame = std::make_shared<SignatureFrame>();
  const BYTE* at = der.data();
  std::size_t size = der.size();
  // Runs kLevels + 1 times: levels 0 to 4 must be the enclosing elements, and the final pass
  // checks that the octet string of the value is what remains.
  for (std::size_t level = 0; level <= kLevels; ++level) {
    DerElement element;
    // The element must fill exactly the bytes being read. At level 0 that is the whole message,
    // and below it is the last child's range, so trailing bytes reject the message.
    if (!ReadDerElement(at, size, element) || element.size() != size) return;
    if (level == kLevels) {
      if (element.firstOctet != kOctetString) return;
      break;
    }
    if (element.firstOctet != kEnclosing[level]) return;
    // The last element of the content is the next level.
    const BYTE* const content = element.content();
    const BYTE* last = nullptr;
    std::size_t lastSize = 0;
    // Reads the children one after another to find the last one. For example, with children of 10
    // and 20 bytes, the offsets are 0 and 10, and last points at the 20-byte child.
    for (std::size_t offset = 0; offset < element.contentSize; offset += lastSize) {
      DerElement child;
      if (!ReadDerElement(content + offset, element.contentSize - offset, child)) return;
      last = child.start;
      lastSize = child.size();
    }
    // Empty content has no next level to descend into.
    if (last == nullptr) return;
    // The explicit content holds the signed data alone, and the set one
    // signer: another signer's value would not be the one replaced.
    if ((level == 1 || level == 3) && last != content) return;
    // Stores only the bytes before the last child, without that child's header, because Write
    // regenerates the header for the new length.
    frame->before_[level].assign(content, last);
    at = last;
    size = lastSize;
  }
  // The kind holds only spans, so the signer and certificates are copied for the frame to own.
  frame->signer_.assign(kind.signer.begin(), kind.signer.end());
  for (const PCCERT_CONTEXT certificate : kind.carried) {
    if (certificate == nullptr) return;
    frame->carried_.emplace_back(certificate->pbCertEncoded, certificate->pbCertEncoded + certificate->cbCertEncoded);
  }
  frame->digest_ = kind.digest;
  frame->keyType_ = kind.keyType;

  std::lock_guard lock(frames_mutex);
  auto& frames = Frames();
  std::erase_if(frames, [&](const auto& kept) { return kept->Matches(kind); });
  frames.insert(frames.begin(), std::move(frame));
  // Trimming from the back drops the oldest frames beyond kKept.
  if (frames.size() > kKept) frames.resize(kKept);
}

// Works outward from the value. For example, if the value's octet string with its header takes 260
// bytes and before_[4] holds 40, level 4's content is 300; that content with its own header is
// then what level 3 adds its prefix to, and so on up to level 0.
std::size_t SignatureFrame::Contents(std::size_t valueSize, std::size_t (&contents)[kLevels]) const {
  std::size_t inner = DerHeaderSize(valueSize) + valueSize;
  // Counts down with an unsigned index, from 4 to 0, stopping before it wraps.
  for (std::size_t level = kLevels; level-- > 0;) {
    contents[level] = before_[level].size() + inner;
    inner = DerHeaderSize(contents[level]) + contents[level];
  }
  return inner;
}

std::size_t SignatureFrame::Size(std::size_t valueSize) const {
  std::size_t contents[kLevels];
  return Contents(valueSize, contents);
}

// out must hold Size(value.size()) bytes, because the lengths written come from the same Contents
// calculation. Levels are written outermost first.
void SignatureFrame::Write(std::span<const BYTE> value, BYTE* out) const {
  std::size_t contents[kLevels];
  Contents(value.size(), contents);
  for (std::size_t level = 0; level < kLevels; ++level) {
    out = WriteDerHeader(kEnclosing[level], contents[level], out);
    out = std::copy(before_[level].begin(), before_[level].end(), out);
  }
  out = WriteDerHeader(kOctetString, value.size(), out);
  std::copy(value.begin(), value.end(), out);
}

bool SignDigestOf(std::span<const BYTE> data, const EVP_MD* digest, EVP_PKEY* key, Bytes& value) {
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned int hashSize = 0;
  if (EVP_Digest(data.data(), data.size(), hash, &hashSize, digest, nullptr) != 1) return false;
  // As EVP_SignFinal_ex, which CMS signs with.
  OsslPtr<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!context || EVP_PKEY_sign_init(context.get()) <= 0 ||
      EVP_PKEY_CTX_set_signature_md(context.get(), digest) <= 0)
    return false;
  // The key's largest signature size; the buffer is shrunk afterwards to the length actually
  // produced, which can vary with the key type.
  const int most = EVP_PKEY_get_size(key);
  if (most <= 0) return false;
  std::size_t size = static_cast<std::size_t>(most);
  value.resize(size);
  // On failure value may already have been resized, so only a true return makes it meaningful.
  if (EVP_PKEY_sign(context.get(), value.data(), &size, hash, hashSize) <= 0) return false;
  value.resize(size);
  return true;
}

}  // namespace zplatform::crypt
