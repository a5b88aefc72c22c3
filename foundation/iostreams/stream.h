#pragma once

// One byte-stream interface for memory and files. Errors are
// IOStreamsException (see iostreams_exception.h) and, for system calls,
// liberror::SystemException.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/iostreams/transform.h"

namespace iostreams {

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

class IStream {
 public:
  virtual ~IStream() = default;

  // The whole content through `transform` (finished), whatever the position;
  // an empty stream gives "" without touching the transform. Refuses 2^31
  // bytes or more (code 8).
  virtual std::string read_all(IToStringTransform<std::byte>& transform) = 0;
  virtual std::uint64_t size() = 0;
  virtual std::uint64_t position() = 0;
  // A target below 0 or beyond the size fails with code 6 and leaves the position.
  virtual void seek(std::int64_t offset, SeekOrigin origin) = 0;
  virtual void set_size(std::uint64_t size) = 0;
  virtual std::uint32_t write(std::span<const std::byte> data) = 0;
  // 0 at the end.
  virtual std::uint32_t read(std::span<std::byte> buffer) = 0;
};

}  // namespace iostreams
