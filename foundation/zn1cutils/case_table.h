#pragma once

#include <cstdint>

namespace zn1cutils::details {

struct CaseRun {
  char16_t first;
  char16_t last;
  std::uint8_t stride;
  std::int32_t delta;
};

// Lower- and upper-case of one UTF-16 unit from U+0100 up by a fixed table
// (never the process locale); a unit without a mapping comes back unchanged.
char16_t lower_unit(char16_t unit);
char16_t upper_unit(char16_t unit);

}  // namespace zn1cutils::details
