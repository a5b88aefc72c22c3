/*
 * Converts between platform paths and POSIX paths. ToPosixPath refuses drive, share and device
 * forms and swaps separators; CurrentDirectory gives getcwd in the platform's form; FullPath
 * prefixes a relative path with the current directory and then resolves . and .. against a root
 * found with RootNameLength.
 */
#include "windows_path.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "../error/errno_error.h"
#include "../system/utf16.h"
#include "platform/win_error.h"

namespace zplatform::file {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Length of the root name: "X:", "\\server" of a UNC path, or 0.
std::size_t RootNameLength(std::u16string_view p) {
  // Example: \\srv\share gives 5, the length of \\srv; C:x gives 2.
  if (p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == u':') return 2;
  if (p.size() >= 3 && IsSeparator(p[0]) && IsSeparator(p[1]) && !IsSeparator(p[2])) {
    std::size_t i = 2;
    while (i < p.size() && !IsSeparator(p[i])) ++i;
    return i;
  }
  return 0;
}

}  // namespace

std::optional<std::string> ToPosixPath(std::u16string_view path, DWORD& error) {
  if (path.starts_with(u"\\\\?\\")) {
    path.remove_prefix(4);
    if (path.starts_with(u"UNC\\")) {
      error = ERROR_BAD_NETPATH;
      return std::nullopt;
    }
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // A device form such as \\.\x, four characters at least, is path-not-found; any other double
    // separator is taken as a share.
    error = path.size() >= 4 && (path[2] == u'.' || path[2] == u'?') ? ERROR_PATH_NOT_FOUND : ERROR_BAD_NETPATH;
    return std::nullopt;
  }
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':') {
    error = ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  if (path.empty()) {
    error = ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  auto utf8 = ToUtf8(path, IllFormed::Reject);
  // An embedded zero would end the POSIX path early, so it is an invalid name too.
  if (!utf8 || utf8->find('\0') != std::string::npos) {
    error = ERROR_INVALID_NAME;
    return std::nullopt;
  }
  for (char& c : *utf8) {
    if (c == '\\') c = '/';
  }
  return utf8;
}

std::optional<std::u16string> CurrentDirectory(DWORD& error) {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      error = zplatform::error::Win32FromErrno(errno);
      return std::nullopt;
    }
    buffer.resize(buffer.size() * 2);
  }
  std::u16string cwd = ToUtf16(buffer.data());
  for (char16_t& c : cwd) {
    if (c == u'/') c = u'\\';
  }
  return cwd;
}

std::optional<std::u16string> FullPath(std::u16string_view input, DWORD& error) {
  if (input.empty()) {
    error = ERROR_INVALID_NAME;
    return std::nullopt;
  }
  // The long and device forms are taken as they are.
  if (input.starts_with(u"\\\\?\\") || input.starts_with(u"\\\\.\\")) return std::u16string(input);

  std::u16string path(input);
  for (char16_t& c : path) {
    if (c == u'/') c = u'\\';
  }
  std::u16string root;  // root name and root directory of the result
  std::u16string_view rest;
  std::u16string base;  // for a relative path: the current directory
  const std::size_t root_name = RootNameLength(path);
  // Example: \\srv\share\a has root name 5, the scan stops at the backslash at 11, giving root
  // \\srv\share and rest \a.
  if (root_name > 2) {  // \\server\share\...: the share belongs to the root
    std::size_t i = root_name < path.size() ? root_name + 1 : root_name;
    while (i < path.size() && path[i] != u'\\') ++i;
    root = path.substr(0, i);
    rest = std::u16string_view(path).substr(i);
  } else if (root_name == 2) {  // X:\... (a drive-relative X:... is taken from its root)
    root = path.substr(0, 2) + u"\\";
    rest = std::u16string_view(path).substr(2);
  } else if (path[0] == u'\\') {
    root = u"\\";
    rest = path;
  } else {
    // getcwd gives an absolute path, so the recursive call takes one of the rooted branches above.
    auto cwd = CurrentDirectory(error);
    if (!cwd) return std::nullopt;
    if (cwd->empty() || cwd->back() != u'\\') *cwd += u'\\';
    return FullPath(*cwd + path, error);
  }

  std::vector<std::u16string_view> parts;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && rest[i] == u'\\') ++i;
    std::size_t start = i;
    while (i < rest.size() && rest[i] != u'\\') ++i;
    std::u16string_view part = rest.substr(start, i - start);
    // Empty parts come from repeated backslashes; .. drops the last kept part but never climbs
    // above the root.
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::u16string result = root;
  const bool unc = root_name > 2;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // A UNC root does not end in a backslash, so its first part needs one; the other roots already
    // end in one.
    if (k > 0 || unc) result += u'\\';
    result += parts[k];
  }
  const bool trailing = !rest.empty() && rest.back() == u'\\';
  if (trailing && !parts.empty()) result += u'\\';
  return result;
}

}  // namespace zplatform::file
