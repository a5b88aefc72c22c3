#pragma once

// Text helpers of the WinHTTP layer. Its UTF-8 <-> UTF-16 conversions are the
// layer's replacing ones: ill-formed input becomes U+FFFD.

#include <string>
#include <string_view>

#include "../system/utf16.h"

namespace zplatform::winhttp {

using zplatform::ToUtf16;
using zplatform::ToUtf8;

// A NUL-terminated wide text, or the first `length` units when length is not (DWORD)-1.
std::u16string_view WideView(const char16_t* text, unsigned long length = static_cast<unsigned long>(-1));

// ASCII-only case-insensitive comparison, as HTTP names compare.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string LowerAscii(std::string_view text);

}  // namespace zplatform::winhttp
