#pragma once

#include <cstdint>

namespace zn1cutils {

// '0'-'9', 'A'-'F', 'a'-'f' to 0-15; UtilsException 5 for any other character.
std::uint8_t hex_digit_value(char c);

// 0-15 to '0'-'9', 'a'-'f'; UtilsException 6 for a value above 15.
char hex_digit(std::uint8_t value);

}  // namespace zn1cutils
