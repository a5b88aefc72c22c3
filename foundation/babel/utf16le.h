#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace babel {

// Strict conversions between UTF-16 and a named encoding: BabelException 4
// unless the bytes written equal the bytes measured (and, into UTF-16, unless
// that measure is even), besides the converter's own errors. UTF-8 takes the
// direct converter of babel/unicode.h, with the same results and errors.
std::string from_utf16le(const char16_t* units, std::size_t count, std::string_view target);
std::u16string to_utf16le(const void* bytes, std::size_t size, std::string_view source);

}  // namespace babel
