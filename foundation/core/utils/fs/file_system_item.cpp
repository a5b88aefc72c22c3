/*
 * Makes a file system item from any path. The path is made absolute once, and its long form,
 * derived from it, is what every system call and error text uses. Names and extensions are cut out
 * by the path helpers, and changing the extension rebuilds both forms through SetPath.
 */
#include "foundation/core/utils/fs/file_system_item.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "foundation/core/utils/fs/win32_category.h"
#include "foundation/core/utils/fs/windows_path.h"
#include "foundation/liberror/system_exception.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/fileapi.h"
#include "platform/win_error.h"

namespace core::utils::fs {
namespace {

// The standard `absolute` of the platform: GetFullPathNameW, first with room
// for MAX_PATH characters and again with the size the system asks for.
std::u16string Absolute(const std::u16string& path) {
  // An empty path stays empty, and its long form is the bare prefix.
  if (path.empty()) return path;
  std::vector<WCHAR> buffer(MAX_PATH);
  for (;;) {
    DWORD n =
        GetFullPathNameW(platform::as_wide(path.c_str()), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n == 0) {
      const DWORD error = GetLastError();
      throw std::filesystem::filesystem_error("absolute", std::filesystem::path(zn1cutils::utf16_to_utf8(path)),
                                              std::error_code(static_cast<int>(error), Win32Category()));
    }
    // On success the count excludes the NUL; when the buffer is too small it is the size needed
    // including the NUL. So a 300-unit path first returns 301, the buffer grows to 301, and the
    // second call returns 300.
    if (n < buffer.size()) return std::u16string(platform::as_u16(buffer.data()), n);
    buffer.resize(n);
  }
}

bool IsLongOrDeviceForm(std::u16string_view path) {
  return path.starts_with(u"\\\\?\\") || path.starts_with(u"\\\\.\\");
}

}  // namespace

FileSystemItem::FileSystemItem(std::u16string path) { SetPath(Absolute(path)); }

void FileSystemItem::SetPath(std::u16string absolute) {
  path_ = std::move(absolute);
  if (IsLongOrDeviceForm(path_)) {
    long_path_ = path_;  // already names the item as the system sees it
  } else if (path_.size() >= 2 && details::IsSeparator(path_[0]) && details::IsSeparator(path_[1])) {
    // "\\server\share\a" becomes "\\?\UNC\server\share\a", while a drive path "C:\a" becomes
    // "\\?\C:\a".
    long_path_ = u"\\\\?\\UNC\\" + path_.substr(2);
  } else {
    long_path_ = u"\\\\?\\" + path_;
  }
}

std::string FileSystemItem::GetName(bool with_extension) const {
  std::u16string_view name = std::u16string_view(path_).substr(details::FilenamePosition(path_));
  // "report.tar.gz" without its extension gives "report.tar", since only the last dot counts.
  if (!with_extension) name = name.substr(0, details::Extension(name).first);
  return zn1cutils::utf16_to_utf8(name);
}

void FileSystemItem::ReplaceExtension(std::string_view extension) {
  std::u16string path = path_;
  const std::size_t name_start = details::FilenamePosition(path);
  const auto [position, length] = details::Extension(std::u16string_view(path).substr(name_start));
  // For "C:\a\doc.txt" and "pdf" the name starts at 5, ".txt" at 3 within it is erased and ".pdf"
  // is inserted there; an empty extension only removes the old one.
  path.erase(name_start + position, length);
  std::u16string added = zn1cutils::utf8_to_utf16(extension);
  if (!added.empty() && added.front() != u'.') added.insert(added.begin(), u'.');
  path.insert(name_start + position, added);
  SetPath(std::move(path));
}

FileHandle FileSystemItem::Open(DWORD desired_access, DWORD share_mode, DWORD creation_disposition) const {
  HANDLE handle = CreateFileW(platform::as_wide(long_path_.c_str()), desired_access, share_mode, nullptr,
                              creation_disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowError(GetLastError());
  return FileHandle(handle);
}

void FileSystemItem::ThrowError(DWORD error) const {
  throw liberror::SystemException(static_cast<int>(error), "\n\"" + zn1cutils::utf16_to_utf8(long_path_) + "\"\n");
}

}  // namespace core::utils::fs
