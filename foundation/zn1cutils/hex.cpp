/*
 * Maps single hexadecimal digits to and from their values, throwing UtilsException for input
 * outside the range.
 */
#include "foundation/zn1cutils/hex.h"

#include "foundation/zn1cutils/utils_exception.h"

namespace zn1cutils {

std::uint8_t hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  throw details::error::UtilsException(details::error::kNotHexDigit, {}, {});
}

char hex_digit(std::uint8_t value) {
  if (value > 15) throw details::error::UtilsException(details::error::kNumberNotHex, {}, {});
  // Indexes the digit string directly, so output is always lower case: 11 gives 'b'.
  return "0123456789abcdef"[value];
}

}  // namespace zn1cutils
