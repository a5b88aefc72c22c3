#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The platform's path grammar on UTF-16 text: root names ("C:", "\\server"),
// "\" and "/" as separators, and the standard library's rules for file names,
// stems, extensions, parents and joins on that platform.
namespace core::utils::fs::details {

bool IsSeparator(char16_t c);
// "C:" or "\\server" (a UNC path), else 0.
std::size_t RootNameLength(std::u16string_view path);
// The root name and the root directory after it.
std::size_t RootLength(std::u16string_view path);
// Where the last component starts (the path's size when it ends in a separator).
std::size_t FilenamePosition(std::u16string_view path);
// The path without its last component and the separators before it, never
// shorter than its root.
std::u16string_view ParentPath(std::u16string_view path);
// The extension of a file name: from its last "." on, but nothing for ".",
// ".." or a name whose only "." comes first; an alternate data stream suffix
// (":stream") is not part of the name. Returns {position, length}.
std::pair<std::size_t, std::size_t> Extension(std::u16string_view filename);
// `directory` / `name` by the standard join rules.
std::u16string Join(std::u16string_view directory, std::u16string_view name);

}  // namespace core::utils::fs::details
