#include "core/domain/id/zendra_id.h"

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
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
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
