#pragma once

#include <string>
#include <string_view>

#include "foundation/core/utils/fs/file_system_item.h"

namespace core::utils::fs {

class Directory : public FileSystemItem {
 public:
  explicit Directory(std::u16string path) : FileSystemItem(std::move(path)) {}

  // The UTF-8 `name` joined to this directory by the standard join rules (a
  // name with a root replaces the path); not checked on disk. Invalid UTF-8
  // raises std::system_error with ERROR_NO_UNICODE_TRANSLATION.
  std::u16string Combine(std::string_view name) const;

  // Creates the last level; an existing directory is no error.
  void Create() const;
};

}  // namespace core::utils::fs
