#pragma once

// A stream over a file handle. The file opens when the stream is made and
// closes when it is destroyed; a stream that was moved from holds no handle
// and fails every operation with code 5.

#include <cstdint>
#include <string>

#include "foundation/core/utils/fs/file_handle.h"
#include "foundation/iostreams/stream.h"

namespace iostreams {

enum class FileAccess : std::uint8_t { Read = 1, Write = 2, ReadWrite = 3 };
enum class FileMode : std::uint8_t { CreateNew = 1, CreateAlways = 2, OpenExisting = 3, OpenAlways = 4, TruncateExisting = 5 };

class FileStream : public IStream {
 public:
  // `path` is UTF-8, used as given below 260 UTF-16 units and made absolute in
  // the "\\?\" long form from there; `flags` 0 means FILE_ATTRIBUTE_NORMAL.
  FileStream(std::string path, FileAccess access, FileMode mode, std::uint32_t share_mode, std::uint32_t flags);
  FileStream(FileStream&& other) noexcept;
  FileStream& operator=(FileStream&& other) noexcept;

  std::string read_all(IToStringTransform<std::byte>& transform) override;
  std::uint64_t size() override;
  std::uint64_t position() override;
  void seek(std::int64_t offset, SeekOrigin origin) override;
  void set_size(std::uint64_t size) override;
  std::uint32_t write(std::span<const std::byte> data) override;
  std::uint32_t read(std::span<std::byte> buffer) override;

  const std::string& path() const { return path_; }

 private:
  void* Handle() const;
  void MoveTo(std::int64_t distance, std::uint32_t method, const char* call);

  std::string path_;
  core::utils::fs::FileHandle file_;
  FileAccess access_;
  FileMode mode_;
  std::uint32_t share_mode_;
};

}  // namespace iostreams
