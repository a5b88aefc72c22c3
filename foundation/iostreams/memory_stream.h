#pragma once

// A growable stream in memory, held in equal chunks that never move: growing
// appends chunks and copies nothing already written. A stream made from a
// vector takes that vector over as its one chunk. Chunks are not zero-filled
// when made (a response body writes every byte it keeps); only set_size
// zeroes the bytes it adds.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/iostreams/stream.h"

namespace iostreams {

template <typename T>
class MemoryStream;

template <>
class MemoryStream<std::byte> : public IStream {
 public:
  static constexpr std::uint32_t kDefaultChunkSize = 0x100000;

  MemoryStream() = default;
  explicit MemoryStream(std::vector<std::byte> data);

  std::string read_all(IToStringTransform<std::byte>& transform) override;
  std::uint64_t size() override { return size_; }
  std::uint64_t position() override { return std::uint64_t{chunk_index_} * chunk_size_ + chunk_offset_; }
  void seek(std::int64_t offset, SeekOrigin origin) override;
  void set_size(std::uint64_t size) override;
  std::uint32_t write(std::span<const std::byte> data) override;
  std::uint32_t read(std::span<std::byte> buffer) override;

  std::uint32_t chunk_size() const { return chunk_size_; }
  std::uint64_t capacity() const { return capacity_; }
  std::size_t chunk_count() const { return chunks_.size(); }

 private:
  void Grow(std::uint64_t needed);
  void Zero(std::uint64_t from, std::uint64_t to);

  std::uint32_t chunk_size_ = kDefaultChunkSize;
  std::uint32_t chunk_index_ = 0;
  std::uint32_t chunk_offset_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t capacity_ = 0;
  std::vector<std::byte> adopted_;  // the vector taken over, chunks_[0] when not empty
  std::vector<std::unique_ptr<std::byte[]>> grown_;  // every other chunk, in order
  std::vector<std::byte*> chunks_;
};

}  // namespace iostreams
