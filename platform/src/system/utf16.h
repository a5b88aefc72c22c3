#pragma once

// Conversions between the platform's UTF-16 text and the UTF-8 of Linux
// (environment, file names, HTTP texts), over the converter of
// platform/unicode.h. Nothing throws but std::bad_alloc.

#include <optional>
#include <string>
#include <string_view>

namespace zplatform {

// What UTF-16 to UTF-8 does with a lone surrogate.
enum class IllFormed {
  Replace,  // it becomes U+FFFD
  Reject,   // the conversion fails
};

std::optional<std::string> ToUtf8(std::u16string_view text, IllFormed illFormed);
std::string ToUtf8(std::u16string_view text);  // IllFormed::Replace

// Ill-formed UTF-8 (a truncated, overlong or out-of-range sequence, a
// surrogate, a stray byte) becomes U+FFFD.
std::u16string ToUtf16(std::string_view text);

// Appends a code point (at most U+10FFFF) as one or two UTF-16 units.
void AppendUtf16(std::u16string& out, char32_t c);

// Length of a NUL-terminated UTF-16 text.
std::size_t Utf16Length(const char16_t* text);

}  // namespace zplatform
