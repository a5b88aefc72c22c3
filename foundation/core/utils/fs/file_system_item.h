#pragma once

#include <string>
#include <string_view>

#include "foundation/core/utils/fs/file_handle.h"
#include "platform/win_types.h"

namespace core::utils::fs {

// An item of the file system: its absolute path (made when the item is made,
// "\" as separator) and the same path in the long form "\\?\..." that every
// system call and error text uses. Items hold no open handle.
class FileSystemItem {
 public:
  explicit FileSystemItem(std::u16string path);
  virtual ~FileSystemItem() = default;
  FileSystemItem(const FileSystemItem&) = default;
  FileSystemItem(FileSystemItem&&) = default;
  FileSystemItem& operator=(const FileSystemItem&) = default;
  FileSystemItem& operator=(FileSystemItem&&) = default;

  const std::u16string& GetPath() const { return path_; }
  const std::u16string& GetLongPath() const { return long_path_; }

  // The last component as UTF-8, with or without its extension.
  std::string GetName(bool with_extension) const;
  // Replaces the extension (".pdf" or "pdf") of the path.
  void ReplaceExtension(std::string_view extension);

  // CreateFileW on the long path; a failure raises through ThrowError.
  FileHandle Open(DWORD desired_access, DWORD share_mode, DWORD creation_disposition) const;

  // Raises liberror::SystemException with `error` and, as context, the long
  // path quoted between line feeds.
  [[noreturn]] void ThrowError(DWORD error) const;

 private:
  void SetPath(std::u16string absolute);

  std::u16string path_;
  std::u16string long_path_;
};

}  // namespace core::utils::fs
