/*
 * Splits and joins platform path text by the rules of the standard path class: a root name (a
 * drive "C:" or "\\server"), root separators, then components, with "\" and "/" both counted as
 * separators. The functions work on views and positions, and Join builds the only new string.
 */
#include "foundation/core/utils/fs/windows_path.h"

namespace core::utils::fs::details {
namespace {
bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
}  // namespace

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::size_t RootNameLength(std::u16string_view p) {
  // "C:\x" gives 2 and "\\server\share" gives 8, the text up to the separator after the server
  // name; three leading separators give no root name.
  if (p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == u':') return 2;
  if (p.size() >= 3 && IsSeparator(p[0]) && IsSeparator(p[1]) && !IsSeparator(p[2])) {
    std::size_t i = 2;
    while (i < p.size() && !IsSeparator(p[i])) ++i;
    return i;
  }
  return 0;
}

std::size_t RootLength(std::u16string_view p) {
  std::size_t n = RootNameLength(p);
  while (n < p.size() && IsSeparator(p[n])) ++n;
  return n;
}

std::size_t FilenamePosition(std::u16string_view p) {
  const std::size_t root = RootLength(p);
  std::size_t i = p.size();
  while (i > root && !IsSeparator(p[i - 1])) --i;
  return i;
}

// "C:\a\b" gives "C:\a" and "C:\a" gives "C:\", since separators are trimmed only down to the
// root.
std::u16string_view ParentPath(std::u16string_view p) {
  const std::size_t root = RootLength(p);
  std::size_t end = FilenamePosition(p);
  while (end > root && IsSeparator(p[end - 1])) --end;
  return p.substr(0, end);
}

std::pair<std::size_t, std::size_t> Extension(std::u16string_view filename) {
  // Text from the first ":" on is left out; ".profile" and "name" have no extension and yield
  // {size, 0}, so an erase there removes nothing.
  std::u16string_view name = filename.substr(0, filename.find(u':'));
  if (name == u"." || name == u"..") return {name.size(), 0};
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return {name.size(), 0};
  return {dot, name.size() - dot};
}

std::u16string Join(std::u16string_view directory, std::u16string_view name) {
  const std::size_t name_root_name = RootNameLength(name);
  const bool name_has_root_directory = name_root_name < name.size() && IsSeparator(name[name_root_name]);
  const std::size_t dir_root_name = RootNameLength(directory);
  const bool name_is_absolute = name_root_name > 0 && (name_has_root_directory || name_root_name > 2);
  // Join("C:\a", "C:b") goes on and gives "C:\a\b"; Join("C:\a", "D:b") returns "D:b", and
  // Join("C:\a", "\b") gives "C:\b".
  if (name_is_absolute ||
      (name_root_name > 0 && name.substr(0, name_root_name) != directory.substr(0, dir_root_name))) {
    return std::u16string(name);
  }
  if (name_has_root_directory) {
    return std::u16string(directory.substr(0, dir_root_name)) + std::u16string(name.substr(name_root_name));
  }
  std::u16string result(directory);
  const bool directory_has_filename = FilenamePosition(directory) < directory.size();
  const bool directory_is_bare_root_name = dir_root_name > 0 && dir_root_name == directory.size() && dir_root_name == 2;
  // A bare drive "C:" takes no separator, so Join("C:", "b") gives "C:b".
  if ((directory_has_filename || dir_root_name > 2) && !directory_is_bare_root_name &&
      !(directory.size() > 0 && IsSeparator(directory.back()))) {
    result += u'\\';
  }
  result += name.substr(name_root_name);
  return result;
}

}  // namespace core::utils::fs::details
