/*
 * Turns a byte buffer into hexadecimal text, two digits per byte, with the length reserved up
 * front.
 */
#pragma once

#include <cstddef>
#include <string>

#include "foundation/zn1cutils/hex.h"

namespace core::utils {

// Two lower-case hexadecimal digits per byte, no separators.
inline std::string BytesToHex(const std::byte* data, std::size_t size) {
  std::string text;
  text.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    const auto value = std::to_integer<std::uint8_t>(data[i]);
    // The high nibble is written first, so byte 0x3A yields '3' then 'a'.
    text.push_back(zn1cutils::hex_digit(static_cast<std::uint8_t>(value >> 4)));
    text.push_back(zn1cutils::hex_digit(static_cast<std::uint8_t>(value & 0x0F)));
  }
  return text;
}

}  // namespace core::utils
