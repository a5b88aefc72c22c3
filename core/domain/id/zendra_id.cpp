#include "core/domain/id/zendra_id.h"

#include <array>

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
  // Every id of every listed document comes through here: one table look-up
  // per character, no early exit, against a pattern of the canonical form.
  static constexpr auto kClass = [] {
    std::array<unsigned char, 256> table{};
    for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = 1;
    for (char c = 'a'; c <= 'f'; ++c) table[static_cast<unsigned char>(c)] = 1;
    table[static_cast<unsigned char>('-')] = 2;
    return table;
  }();
  static constexpr std::string_view kPattern = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
  unsigned mismatch = 0;
  for (std::size_t i = 0; i < 36; ++i)
    mismatch |= kClass[static_cast<unsigned char>(text[i])] ^ (kPattern[i] == '-' ? 2u : 1u);
  return mismatch == 0;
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
