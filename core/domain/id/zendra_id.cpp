#include "core/domain/id/zendra_id.h"

#include <cstdint>
#include <cstring>

#include "core/domain/id/fnv1a.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

namespace core::zendra::id {

namespace {

constexpr std::string_view kEmptyText = "00000000-0000-0000-0000-000000000000";

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char Lower(char c) { return (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c; }

// The canonical empty text, made by the same normalisation as any other id.
const std::string& EmptyText() {
  static const std::string text = NormalizeGuid(kEmptyText.data(), kEmptyText.size());
  return text;
}

// Built while the library loads, before any identifier is compared.
[[maybe_unused]] const std::string& kEmptyAtLoad = EmptyText();

}  // namespace

bool IsCanonicalGuid(std::string_view text) {
  if (text.size() != 36) return false;
  // Every id of every listed document comes through here: the 36 bytes are
  // checked eight at a time (the last word overlaps the one before it), each
  // byte against a digit, a lower-case hex letter or, where the canonical
  // form has one, a dash. The per-byte sums below stay within their byte for
  // bytes under 0x80; a word holding any byte above is rejected anyway.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  // High bit of each byte set where the byte is at least `low`.
  constexpr auto atLeast = [](std::uint64_t word, unsigned low) { return (word + (0x80u - low) * kOnes) & kHigh; };
  static constexpr char kDashes[36] = {0, 0, 0, 0, 0, 0, 0, 0, '\x80', 0, 0, 0, 0, '\x80', 0, 0, 0, 0,
                                       '\x80', 0, 0, 0, 0, '\x80', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::uint64_t bad = 0;
  for (const std::size_t at : {0u, 8u, 16u, 24u, 28u}) {
    std::uint64_t word, dashes;
    std::memcpy(&word, text.data() + at, sizeof word);
    std::memcpy(&dashes, kDashes + at, sizeof dashes);
    const std::uint64_t digit = atLeast(word, '0') & ~atLeast(word, '9' + 1);
    const std::uint64_t letter = atLeast(word, 'a') & ~atLeast(word, 'f' + 1);
    const std::uint64_t dash = ~((word ^ ('-' * kOnes)) + 0x7F * kOnes) & kHigh;
    const std::uint64_t fits = ((digit | letter) & ~dashes) | (dash & dashes);
    bad |= (fits ^ kHigh) | (word & kHigh);
  }
  return bad == 0;
}

std::string NormalizeGuid(const char* data, std::size_t size) {
  const std::string_view input(data, size);
  // The service sends ids in the canonical form, which normalises to itself.
  if (IsCanonicalGuid(input)) return std::string(input);
  std::size_t pos = 0;
  while (pos < input.size() && !IsHexDigit(input[pos])) ++pos;

  std::string result;
  result.reserve(36);
  auto fail = [&]() {
    throw core::utils::exception::Exception(addin::errors::E_INVALID_GUID, input);
  };
  auto readGroup = [&]() {
    if (input.size() - pos < 4) fail();
    for (int i = 0; i < 4; ++i) {
      char c = input[pos + i];
      if (!IsHexDigit(c)) fail();
      result.push_back(Lower(c));
    }
    pos += 4;
  };
  auto boundary = [&]() {
    result.push_back('-');
    if (pos < input.size() && input[pos] == '-') ++pos;
  };

  readGroup();
  readGroup();
  boundary();
  readGroup();
  boundary();
  readGroup();
  boundary();
  readGroup();
  boundary();
  readGroup();
  readGroup();
  readGroup();
  return result;
}

ZendraId::ZendraId(const char* data, std::size_t size)
    : text(size == 0 ? EmptyText() : NormalizeGuid(data, size)) {}

std::string ZendraId::Canonical(std::string&& source) {
  if (source.empty()) return EmptyText();
  if (IsCanonicalGuid(source)) return std::move(source);
  return NormalizeGuid(source.data(), source.size());
}

bool ZendraId::IsEmpty() const { return text == EmptyText(); }

std::string BoxId::ToAddressForm() const {
  std::string address;
  address.reserve(32 + kMailDomainSuffix.size());
  for (char c : Text()) {
    if (c != '-') address.push_back(c);
  }
  address.append(kMailDomainSuffix);
  return address;
}

std::size_t ZendraIdHash::operator()(const ZendraId& id) const noexcept { return Fnv1a(id.Text()); }

}  // namespace core::zendra::id
