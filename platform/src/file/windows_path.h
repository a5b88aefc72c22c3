#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win_types.h"

namespace zplatform::file {

// The POSIX path (UTF-8) of a platform path, or nothing with the Win32 error
// that the platform gives for it (a drive letter or a share names nothing
// here; a text that is not UTF-16 is an invalid name).
std::optional<std::string> ToPosixPath(std::u16string_view path, DWORD& error);

// The current directory in the platform's form ("\home\user"), or nothing.
std::optional<std::u16string> CurrentDirectory(DWORD& error);

// The absolute form of a platform path (see GetFullPathNameW).
std::optional<std::u16string> FullPath(std::u16string_view path, DWORD& error);

}  // namespace zplatform::file
