#pragma once

// Conversions between the platform's UTF-16 text and the UTF-8 of Linux
// (environment, file names). Ill-formed input becomes U+FFFD; nothing throws
// but std::bad_alloc.

#include <string>
#include <string_view>

namespace zplatform {

std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

// Length of a NUL-terminated UTF-16 text.
std::size_t Utf16Length(const char16_t* text);

}  // namespace zplatform
