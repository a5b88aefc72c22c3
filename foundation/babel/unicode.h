#pragma once

// UTF-8 <-> UTF-16 without iconv: the platform's direct converter, with the
// results and the errors of an iconv conversion between "UTF-8" and
// "UTF-16LE" (BabelException 2 for invalid input, 3 for input that ends
// inside a sequence). An empty input gives an empty result.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/unicode.h"

namespace babel {

// Whether an encoding name, up to its first NUL and ignoring ASCII case,
// is one that iconv takes for UTF-8 ("UTF-8", "UTF8") or for UTF-16LE
// ("UTF-16LE", "UTF16LE").
bool names_utf8(std::string_view name);
bool names_utf16le(std::string_view name);

std::u16string utf8_to_utf16le(const char* data, std::size_t size);
std::string utf16le_to_utf8(const char16_t* units, std::size_t count);

// The same conversion that never fails: each ill-formed sequence becomes
// U+FFFD. For bytes from outside (a reply, a counterparty's data) on their
// way into an error text, where a failed conversion would hide the error.
std::u16string utf8_to_utf16le_replacing(const char* data, std::size_t size);

// The BabelException for a failed direct conversion.
[[noreturn]] void throw_conversion_error(zplatform::unicode::Status status);

}  // namespace babel
