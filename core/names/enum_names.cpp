/*
 * Maps enumerated values to and from the names the host uses, one EnumNameTable per enumeration.
 * The constructor keeps the rows sorted by value under the table's own order, so ToString can use
 * a binary search. FromString scans the rows in that order and compares names with or without
 * regard to case. ThrowUnsupportedEnumValue raises the error that EnumFromStringOrThrow uses for a
 * name with no row.
 */
#include "core/names/enum_names.h"

#include <algorithm>

#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/string/comparers.h"
#include "foundation/errors/errors.h"

// Each row goes in at its sorted place through lower_bound with the same Less that lookups use. A
// value already present is skipped. For example, rows {1,"A"}, {0,"B"}, {1,"C"} give [(0,"B"),
// (1,"A")].
EnumNameTable::EnumNameTable(std::initializer_list<Row> list, Match match, Order order) : match(match), order(order) {
  rows.reserve(list.size());
  for (const Row& row : list) {
    auto at = std::lower_bound(rows.begin(), rows.end(), row.value,
                               [this](const auto& entry, std::int32_t value) { return Less(entry.first, value); });
    if (at != rows.end() && at->first == row.value) continue;
    rows.emplace(at, row.value, std::string(row.name));
  }
}

bool EnumNameTable::Less(std::int32_t a, std::int32_t b) const {
  // Under Unsigned, -1 (0xFFFFFFFF) sorts after every non-negative value instead of before it.
  if (order == Order::Unsigned) return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b);
  return a < b;
}

std::string EnumNameTable::ToString(std::int32_t value) const {
  auto at = std::lower_bound(rows.begin(), rows.end(), value,
                             [this](const auto& entry, std::int32_t v) { return Less(entry.first, v); });
  // A value with no row gives an empty string, not an error.
  if (at == rows.end() || at->first != value) return std::string();
  return at->second;
}

std::optional<std::int32_t> EnumNameTable::FromString(std::string_view name) const {
  auto find = [this](const core::utils::string::StringComparer& comparer) -> std::optional<std::int32_t> {
    // The scan is linear, in value order, so if two rows share a name, the value that sorts first
    // is returned.
    for (const auto& [value, rowName] : rows) {
      if (comparer.Equals(rowName)) return value;
    }
    return std::nullopt;
  };
  if (match == Match::CaseInsensitive) return find(core::utils::string::CaseInsensitiveComparer(name));
  return find(core::utils::string::CaseSensitiveComparer(name));
}

void ThrowUnsupportedEnumValue(std::string_view name) {
  throw core::utils::exception::Exception(addin::errors::E_UNSUPPORTED_ENUM_VALUE, name);
}
