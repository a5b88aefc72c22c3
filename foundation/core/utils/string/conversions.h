#pragma once

// Text forms of bytes and numbers: lower-case hex, Base64 (RFC 4648, padded;
// decoding as iostreams::FromBase64Transform does, failing with
// iostreams::IOStreamsException 10), fixed-point decimals independent of the
// process locale, and the Windows code page of an encoding name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::utils::string {

std::string ToHex(const std::byte* data, std::size_t count);
std::string ToBase64(const std::byte* data, std::size_t count);
std::vector<std::byte> FromBase64(const char* text, std::size_t length);

// `precision` digits after the point; unless `keep_trailing_zeros`, zeros at
// the end of the fraction go, and the point with them when nothing is left.
// A value that rounds to zero has no minus sign.
std::string DoubleToString(double value, int precision, bool keep_trailing_zeros);
// Whether `text` is what DoubleToString(value, precision, false) writes for
// the double nearest to the decimal it spells, so that a number read from it
// can be written back by copying it: a plain decimal with a minus sign only
// before a value other than zero, no leading zeros, at most `precision`
// (0 to 3) digits after a point, the last of them not 0, and at most 15
// digits before the point and `precision` places after it together. Such a
// decimal is within half a unit of the last place of its nearest double's
// rounding, so the rounding gives it back.
bool IsFixedForm(std::string_view text, int precision);

// The code page of an encoding name ("utf-8" 65001, "windows-1251" 1251, ...),
// names compared without regard to case; nothing for an unknown name.
std::optional<unsigned int> GetCodePage(std::string_view name);

}  // namespace core::utils::string
