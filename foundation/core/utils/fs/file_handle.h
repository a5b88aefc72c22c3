#pragma once

#include "platform/win_types.h"

namespace core::utils::fs {

// Owns one open handle; INVALID_HANDLE_VALUE is the empty value.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  // Takes `handle`, closing the one held before.
  void reset(HANDLE handle = INVALID_HANDLE_VALUE);
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace core::utils::fs
