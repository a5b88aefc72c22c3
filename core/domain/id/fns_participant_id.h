#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/core/utils/string/comparers.h"

namespace core::zendra::id {

// An organization's participant id at the tax service: any text, kept as
// given, equal to another without regard to letter case.
class FnsParticipantId {
 public:
  explicit FnsParticipantId(std::string_view text);

  const std::string& Text() const { return text; }
  std::string GetText() const { return text; }

  friend bool operator==(const FnsParticipantId& a, const FnsParticipantId& b) { return a.comparer.Equals(b.text); }

 private:
  std::string text;
  core::utils::string::CaseInsensitiveComparer comparer;
};

}  // namespace core::zendra::id

// FNV-1a over the lower-cased text, so that equal ids share a bucket.
template <>
struct std::hash<core::zendra::id::FnsParticipantId> {
  std::size_t operator()(const core::zendra::id::FnsParticipantId& id) const;
};
