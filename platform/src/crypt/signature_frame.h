#pragma once

// Detached signatures without signed attributes, made again with the same
// certificate and key, differ only in their signature value: the rest of the
// message is the signer's name and serial, the digest and key algorithms and
// the certificates carried. The first one of a kind is made by OpenSSL's CMS
// and kept cut at that value; the next ones sign the digest as CMS signs it
// and are put together around the new value, without CMS's encoding work.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "crypt_internal.h"

namespace zplatform::crypt {

// What makes two signatures of one kind: the certificates as encoded, the
// digest and the key's type.
struct SignatureKind {
  std::span<const BYTE> signer;
  std::span<const PCCERT_CONTEXT> carried;
  const EVP_MD* digest = nullptr;
  int keyType = 0;
};

class SignatureFrame {
 public:
  // The kept frame of that kind, or null.
  static std::shared_ptr<const SignatureFrame> Find(const SignatureKind& kind);
  // Keeps the frame of a detached signature that CMS made for `kind`; a
  // message shaped otherwise is not kept.
  static void Keep(const SignatureKind& kind, std::span<const BYTE> der);

  // The size of the message around a value of `valueSize` bytes.
  std::size_t Size(std::size_t valueSize) const;
  // The message around `value`, written to `out` (Size(value.size()) bytes).
  void Write(std::span<const BYTE> value, BYTE* out) const;

 private:
  // The five elements around the value, outermost first (the content info,
  // its explicit content, the signed data, its set of signer infos, the one
  // signer info): the content of each before the next.
  static constexpr std::size_t kLevels = 5;

  bool Matches(const SignatureKind& kind) const;
  // The content size of each level around a value of `valueSize` bytes;
  // returns the whole message's.
  std::size_t Contents(std::size_t valueSize, std::size_t (&contents)[kLevels]) const;

  Bytes signer_;
  std::vector<Bytes> carried_;
  const EVP_MD* digest_ = nullptr;
  int keyType_ = 0;
  Bytes before_[kLevels];
};

// Signs the digest of `data` with `key` as CMS does for a signer without
// signed attributes: the digest, then the key with the digest named.
bool SignDigestOf(std::span<const BYTE> data, const EVP_MD* digest, EVP_PKEY* key, Bytes& value);

}  // namespace zplatform::crypt
