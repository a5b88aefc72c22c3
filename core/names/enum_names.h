#pragma once

// Names of enumerated values as the host sees them. Each enumeration E has
// one table, built while the library loads and read-only afterwards, declared
// as a specialisation of EnumNames<E>() beside the table's rows:
//
//   template <> const EnumNameTable& EnumNames<ProxyMode>();
//
//   EnumToString<ProxyMode>(settings.access_type)   // "" for a value without a row
//   EnumFromStringOrThrow<ProxyMode>(name)          // E_UNSUPPORTED_ENUM_VALUE

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class EnumNameTable {
 public:
  struct Row {
    std::int32_t value;
    std::string_view name;
  };
  enum class Match { CaseSensitive, CaseInsensitive };
  enum class Order { Signed, Unsigned };

  // The first row for a value wins; later rows for it are dropped.
  explicit EnumNameTable(std::initializer_list<Row> rows, Match match = Match::CaseSensitive,
                         Order order = Order::Signed);

  // The value's name, or "" when it has no row.
  std::string ToString(std::int32_t value) const;
  // The value of the first row, in value order, whose name matches.
  std::optional<std::int32_t> FromString(std::string_view name) const;

  // The rows in value order.
  const std::vector<std::pair<std::int32_t, std::string>>& Rows() const { return rows; }

 private:
  bool Less(std::int32_t a, std::int32_t b) const;

  std::vector<std::pair<std::int32_t, std::string>> rows;
  Match match;
  Order order;
};

template <typename E>
const EnumNameTable& EnumNames();

// Raises core::utils::exception::Exception (E_UNSUPPORTED_ENUM_VALUE) with the
// name as its details.
[[noreturn]] void ThrowUnsupportedEnumValue(std::string_view name);

template <typename E>
std::string EnumToString(E value) {
  return EnumNames<E>().ToString(static_cast<std::int32_t>(value));
}

// For values that the core keeps as plain integers.
template <typename E, std::integral V>
std::string EnumToString(V value) {
  return EnumNames<E>().ToString(static_cast<std::int32_t>(value));
}

template <typename E>
std::optional<E> EnumFromString(std::string_view name) {
  std::optional<std::int32_t> value = EnumNames<E>().FromString(name);
  if (!value) return std::nullopt;
  return static_cast<E>(*value);
}

template <typename E>
E EnumFromStringOrThrow(std::string_view name) {
  std::optional<E> value = EnumFromString<E>(name);
  if (!value) ThrowUnsupportedEnumValue(name);
  return *value;
}
