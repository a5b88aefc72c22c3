/*
 * Moves an owned handle between owners, leaving the source empty, and closes the held handle on
 * reset or destruction.
 */
#include "foundation/core/utils/fs/file_handle.h"

#include <utility>

#include "platform/handleapi.h"

namespace core::utils::fs {

FileHandle::FileHandle(FileHandle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) reset(std::exchange(other.handle_, INVALID_HANDLE_VALUE));
  return *this;
}

FileHandle::~FileHandle() { reset(); }

void FileHandle::reset(HANDLE handle) {
  // Resetting to the handle already held does not close it, so reset(get()) leaves it open.
  if (handle_ != INVALID_HANDLE_VALUE && handle_ != handle) CloseHandle(handle_);
  handle_ = handle;
}

}  // namespace core::utils::fs
