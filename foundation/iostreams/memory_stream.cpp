/*
 * Keeps a stream's bytes in equal-size chunks: an adopted vector becomes the first chunk and sets
 * the chunk size to its length, and Grow appends heap chunks of that size. The position is a chunk
 * index plus an offset in it, which read, write and seek move; size_ is the logical length and
 * capacity_ what all chunks hold. set_size zero-fills when it grows and frees whole chunks when it
 * shrinks, and read_all feeds each chunk to a transform in order.
 */
#include "foundation/iostreams/memory_stream.h"

#include <algorithm>
#include <cstring>

#include "foundation/iostreams/iostreams_exception.h"

namespace iostreams {

MemoryStream<std::byte>::MemoryStream(std::vector<std::byte> data) {
  // Empty data leaves the stream with no chunks, which read_all treats as empty.
  if (data.empty()) return;
  chunk_size_ = static_cast<std::uint32_t>(data.size());
  size_ = capacity_ = data.size();
  adopted_ = std::move(data);
  // Chunk 0 points into adopted_'s buffer, so adopted_ must not be resized while it backs that
  // chunk.
  chunks_.push_back(adopted_.data());
}

void MemoryStream<std::byte>::Grow(std::uint64_t needed) {
  if (needed <= capacity_) return;
  // Rounds up to whole chunks: chunk size 4, capacity 12 and 15 needed give (3 + 3) / 4 = 1 more
  // chunk, capacity 16.
  const std::uint64_t more = (needed - capacity_ + chunk_size_ - 1) / chunk_size_;
  chunks_.reserve(chunks_.size() + more);
  grown_.reserve(grown_.size() + more);
  for (std::uint64_t i = 0; i < more; ++i) {
    // new[] of a byte array leaves it uninitialised: no zero-fill per chunk.
    grown_.emplace_back(new std::byte[chunk_size_]);
    chunks_.push_back(grown_.back().get());
  }
  capacity_ = static_cast<std::uint64_t>(chunks_.size()) * chunk_size_;
}

std::uint32_t MemoryStream<std::byte>::read(std::span<std::byte> buffer) {
  const std::uint64_t at = position();
  // Reading at or past the end returns 0 and leaves the position alone.
  if (size_ == 0 || at >= size_) return 0;
  std::uint64_t left = std::min<std::uint64_t>(buffer.size(), size_ - at);
  const auto total = static_cast<std::uint32_t>(left);
  std::byte* out = buffer.data();
  while (left > 0) {
    // Each copy stops at the end of the current chunk; reaching that end moves the position to the
    // start of the next one.
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, chunk_size_ - chunk_offset_));
    std::memcpy(out, chunks_[chunk_index_] + chunk_offset_, n);
    out += n;
    left -= n;
    chunk_offset_ += n;
    if (chunk_offset_ == chunk_size_) {
      ++chunk_index_;
      chunk_offset_ = 0;
    }
  }
  return total;
}

std::uint32_t MemoryStream<std::byte>::write(std::span<const std::byte> data) {
  if (data.empty()) return 0;
  // Grow runs first so every chunk the copy reaches exists, which lets a write extend past the
  // size.
  Grow(position() + data.size());
  const std::byte* in = data.data();
  std::uint64_t left = data.size();
  while (left > 0) {
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, chunk_size_ - chunk_offset_));
    std::memcpy(chunks_[chunk_index_] + chunk_offset_, in, n);
    in += n;
    left -= n;
    chunk_offset_ += n;
    if (chunk_offset_ == chunk_size_) {
      ++chunk_index_;
      chunk_offset_ = 0;
    }
  }
  // The size grows only when the write ends past it; overwriting inside keeps it.
  size_ = std::max<std::uint64_t>(size_, position());
  return static_cast<std::uint32_t>(data.size());
}

void MemoryStream<std::byte>::seek(std::int64_t offset, SeekOrigin origin) {
  const std::int64_t base = origin == SeekOrigin::Current ? static_cast<std::int64_t>(position())
                            : origin == SeekOrigin::End   ? static_cast<std::int64_t>(size_)
                                                          : 0;
  const std::int64_t target = base + offset;
  // The end itself is a valid target.
  if (target < 0 || static_cast<std::uint64_t>(target) > size_) throw IOStreamsException(errors::OffsetBeyondSize);
  // With chunk size 4, target 8 gives index 2 and offset 0, the start of a chunk that may not
  // exist until a write grows it.
  chunk_index_ = static_cast<std::uint32_t>(static_cast<std::uint64_t>(target) / chunk_size_);
  chunk_offset_ = static_cast<std::uint32_t>(static_cast<std::uint64_t>(target) % chunk_size_);
}

void MemoryStream<std::byte>::set_size(std::uint64_t size) {
  if (size >= size_) {
    Grow(size);
    // Grown chunks are not initialised, so the bytes between the old and new size are zeroed.
    Zero(size_, size);
    size_ = size;
    return;
  }
  const std::uint64_t at = position();
  // Rounds up: chunk size 4 and new size 5 keep 2 chunks.
  const auto kept = static_cast<std::size_t>((size + chunk_size_ - 1) / chunk_size_);
  chunks_.resize(kept);
  chunks_.shrink_to_fit();
  if (kept == 0) {
    adopted_ = std::vector<std::byte>();
    grown_.clear();
  } else {
    // When adopted_ is present it backs the first kept chunk, so grown_ keeps one fewer.
    grown_.resize(kept - (adopted_.empty() ? 0 : 1));
  }
  grown_.shrink_to_fit();
  capacity_ = static_cast<std::uint64_t>(chunks_.size()) * chunk_size_;
  // A position past the new end is clamped to the end: with chunk size 4 and size 5, index 1 and
  // offset 1.
  if (at >= size) {
    chunk_index_ = static_cast<std::uint32_t>(size / chunk_size_);
    chunk_offset_ = static_cast<std::uint32_t>(size % chunk_size_);
  }
  size_ = size;
}

void MemoryStream<std::byte>::Zero(std::uint64_t from, std::uint64_t to) {
  while (from < to) {
    const auto offset = static_cast<std::uint32_t>(from % chunk_size_);
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(to - from, chunk_size_ - offset));
    std::memset(chunks_[static_cast<std::size_t>(from / chunk_size_)] + offset, 0, n);
    from += n;
  }
}

std::string MemoryStream<std::byte>::read_all(IToStringTransform<std::byte>& transform) {
  // Without chunks the transform gets no bytes and no finish call.
  if (chunks_.empty()) return {};
  // Sizes of 2^31 or more are refused, so the counts cast to unsigned below are exact.
  if (size_ >= 0x80000000ull) throw IOStreamsException(errors::StreamTooLarge);
  std::string result;
  result.reserve(transform.output_size(static_cast<unsigned int>(size_)));
  const Sink sink = [&result](const char* data, unsigned int count) { result.append(data, count); };
  std::uint64_t left = size_;
  for (std::size_t i = 0; i < chunks_.size() && left > 0; ++i) {
    // Every chunk but the last gives chunk_size_ bytes; the last gives only what lies below size_.
    const auto n = static_cast<unsigned int>(std::min<std::uint64_t>(left, chunk_size_));
    transform.transform(chunks_[i], n, sink);
    left -= n;
  }
  transform.finish(sink);
  return result;
}

}  // namespace iostreams
