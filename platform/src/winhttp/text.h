#pragma once

// UTF-8 <-> UTF-16 for the WinHTTP layer, which sits below the libraries that
// own the general conversions. Invalid input is replaced by U+FFFD: the layer
// only converts host names, paths and header texts that its callers built.

#include <string>
#include <string_view>

namespace zplatform::winhttp {

std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

// A NUL-terminated wide text, or the first `length` units when length is not (DWORD)-1.
std::u16string_view WideView(const char16_t* text, unsigned long length = static_cast<unsigned long>(-1));

// ASCII-only case-insensitive comparison, as HTTP names compare.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string LowerAscii(std::string_view text);

}  // namespace zplatform::winhttp
