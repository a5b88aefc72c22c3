#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace core::zendra::id {

// The canonical text of a GUID: 32 lower-case hexadecimal digits in groups of
// 8-4-4-4-12 joined by "-". Anything before the first hexadecimal digit and
// after the 32nd is ignored; each of the four dashes may be present or not.
// A text that is not a GUID raises core::utils::exception::Exception
// (E_INVALID_GUID, the input as details).
std::string NormalizeGuid(const char* data, std::size_t size);
// Whether `text` is already canonical: NormalizeGuid returns it unchanged.
bool IsCanonicalGuid(std::string_view text);

// An identifier of the service: the canonical text of a GUID. An empty input
// stands for the empty identifier, "00000000-0000-0000-0000-000000000000".
class ZendraId {
 public:
  ZendraId(const char* data, std::size_t size);
  explicit ZendraId(std::string_view text) : ZendraId(text.data(), text.size()) {}
  // The same id, taking the buffer of a std::string rvalue when its text is
  // canonical already.
  template <class Text, class = std::enable_if_t<std::is_same_v<Text, std::string>>>
  explicit ZendraId(Text&& source) : text(Canonical(std::move(source))) {}
  virtual ~ZendraId() = default;
  ZendraId(const ZendraId&) = default;
  ZendraId(ZendraId&&) = default;
  ZendraId& operator=(const ZendraId&) = default;
  ZendraId& operator=(ZendraId&&) = default;

  bool IsEmpty() const;
  const std::string& Text() const { return text; }
  std::string GetText() const { return text; }

  friend bool operator==(const ZendraId& a, const ZendraId& b) { return a.text == b.text; }

 private:
  static std::string Canonical(std::string&& source);

  std::string text;
};

// The kinds of identifier, kept apart by type only.
class BoxId : public ZendraId {
 public:
  using ZendraId::ZendraId;

  // The text without its dashes, "@" and the service's mail domain.
  std::string ToAddressForm() const;
};

class OrgId : public ZendraId {
 public:
  using ZendraId::ZendraId;
};

class PacketId : public ZendraId {
 public:
  using ZendraId::ZendraId;
};

// The service's mail domain of the address form, with its "@".
inline constexpr std::string_view kMailDomainSuffix = "@edi.zendra.ru";

struct ZendraIdHash {
  std::size_t operator()(const ZendraId& id) const noexcept;
};

}  // namespace core::zendra::id

template <>
struct std::hash<core::zendra::id::ZendraId> : core::zendra::id::ZendraIdHash {};
template <>
struct std::hash<core::zendra::id::BoxId> : core::zendra::id::ZendraIdHash {};
template <>
struct std::hash<core::zendra::id::OrgId> : core::zendra::id::ZendraIdHash {};
template <>
struct std::hash<core::zendra::id::PacketId> : core::zendra::id::ZendraIdHash {};
