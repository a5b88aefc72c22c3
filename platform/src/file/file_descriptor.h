/*
 * Owns one POSIX descriptor: -1 means none, the destructor closes any other value, and copies are
 * deleted so that moves hand ownership from object to object.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace zplatform::file {

// An open POSIX file descriptor, closed with its owner.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  // Swapping gives the old descriptor to other, which closes it when destroyed.
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace zplatform::file
