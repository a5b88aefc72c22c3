/*
 * Tests MemoryStream, an in-memory stream held as a series of fixed-size chunks. A default stream
 * uses chunks of 0x100000 elements. A stream built from a vector takes that vector as its first
 * chunk and uses its length as the chunk size. Writes past the capacity append whole chunks.
 * Further tests cover seek limits, reads across chunk borders, set_size shrinking, regrowing and
 * zero-filling, and read_all, which hands each chunk to a transform and leaves the position where
 * it was.
 */
#include "foundation/iostreams/memory_stream.h"

#include <gtest/gtest.h>

#include <numeric>

#include "foundation/iostreams/hex_transform.h"
#include "foundation/iostreams/iostreams_exception.h"

namespace iostreams {
namespace {

// Bytes(4, 3) gives 3, 4, 5, 6, so every read value shows where it was written.
std::vector<std::byte> Bytes(std::size_t count, int first = 0) {
  std::vector<std::byte> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::byte>(first + static_cast<int>(i));
  return bytes;
}

// Rewinds first and leaves the position at the end; the read must return the full size.
std::vector<std::byte> ReadEverything(MemoryStream<std::byte>& stream) {
  stream.seek(0, SeekOrigin::Begin);
  std::vector<std::byte> out(stream.size());
  EXPECT_EQ(stream.read(out), out.size());
  return out;
}

// Returns the IOStreamsException code thrown by action, or 0 if nothing is thrown; other
// exceptions pass through.
int CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const IOStreamsException& e) {
    return e.code;
  }
  return 0;
}

// Counts what the transform is asked to do, to show when it is not called.
struct CountingHex : ToHexTransform<std::byte> {
  void transform(const std::byte* data, unsigned int count, const Sink& sink) override {
    ++pieces;
    ToHexTransform<std::byte>::transform(data, count, sink);
  }
  void finish(const Sink& sink) override {
    ++finishes;
    ToHexTransform<std::byte>::finish(sink);
  }
  int pieces = 0;
  int finishes = 0;
};

TEST(MemoryStream, EmptyStream) {
  MemoryStream<std::byte> stream;
  EXPECT_EQ(stream.size(), 0u);
  EXPECT_EQ(stream.position(), 0u);
  EXPECT_EQ(stream.chunk_size(), 0x100000u);
  std::byte buffer[4];
  EXPECT_EQ(stream.read(buffer), 0u);
  CountingHex hex;
  EXPECT_EQ(stream.read_all(hex), "");
  // An empty stream produces no output and never calls finish.
  EXPECT_EQ(hex.finishes, 0);
  stream.seek(0, SeekOrigin::Begin);
  // Seeking to 0 on an empty stream is allowed; 1 is past the size and fails with code 6.
  EXPECT_EQ(CodeOf([&] { stream.seek(1, SeekOrigin::Begin); }), 6);
}

TEST(MemoryStream, StreamFromVectorTakesItAsOneChunkAndGrowsByThatSize) {
  auto data = Bytes(10);
  const std::byte* buffer = data.data();
  MemoryStream<std::byte> stream(std::move(data));
  EXPECT_EQ(stream.chunk_size(), 10u);
  EXPECT_EQ(stream.size(), 10u);
  EXPECT_EQ(stream.position(), 0u);
  stream.seek(0, SeekOrigin::End);
  EXPECT_EQ(stream.write(Bytes(25, 100)), 25u);
  EXPECT_EQ(stream.size(), 35u);
  // 35 bytes in 10-byte chunks need 4 chunks, a capacity of 40.
  EXPECT_EQ(stream.capacity(), 40u);
  EXPECT_EQ(stream.chunk_count(), 4u);
  const auto all = ReadEverything(stream);
  EXPECT_EQ(all[9], std::byte{9});
  EXPECT_EQ(all[10], std::byte{100});
  EXPECT_EQ(all[34], std::byte{124});
  // The first chunk is the vector given, never copied.
  stream.seek(0, SeekOrigin::Begin);
  std::byte first;
  stream.read({&first, 1});
  EXPECT_EQ(first, buffer[0]);
}

TEST(MemoryStream, WritingAtTheEndOfAFullChunkAddsOne) {
  MemoryStream<std::byte> stream(Bytes(8));
  stream.seek(0, SeekOrigin::End);
  EXPECT_EQ(stream.position(), 8u);
  stream.write(Bytes(1, 50));
  // Position 8 is the end of the only chunk, so one more byte adds a second chunk of 8.
  EXPECT_EQ(stream.chunk_count(), 2u);
  EXPECT_EQ(stream.size(), 9u);
  EXPECT_EQ(ReadEverything(stream)[8], std::byte{50});
}

TEST(MemoryStream, SeekTargets) {
  MemoryStream<std::byte> stream(Bytes(5));
  stream.seek(-1, SeekOrigin::End);
  EXPECT_EQ(stream.position(), 4u);
  // -2 from the current position 4 lands on 2.
  stream.seek(-2, SeekOrigin::Current);
  EXPECT_EQ(stream.position(), 2u);
  // Both a target past the end and one before the start fail with code 6.
  EXPECT_EQ(CodeOf([&] { stream.seek(1, SeekOrigin::End); }), 6);
  EXPECT_EQ(CodeOf([&] { stream.seek(-1, SeekOrigin::Begin); }), 6);
  EXPECT_EQ(stream.position(), 2u);  // a failed seek leaves the position
}

TEST(MemoryStream, ReadsAcrossChunks) {
  MemoryStream<std::byte> stream(Bytes(4));
  stream.seek(0, SeekOrigin::End);
  stream.write(Bytes(10, 4));
  stream.seek(3, SeekOrigin::Begin);
  std::vector<std::byte> out(8);
  // With chunks of 4, bytes 3 to 10 span three chunks, and the position ends at 11.
  EXPECT_EQ(stream.read(out), 8u);
  EXPECT_EQ(out, Bytes(8, 3));
  EXPECT_EQ(stream.position(), 11u);
  // Only bytes 11, 12 and 13 remain, and then the next read returns 0.
  EXPECT_EQ(stream.read(out), 3u);
  EXPECT_EQ(stream.read(out), 0u);
}

TEST(MemoryStream, SetSize) {
  MemoryStream<std::byte> stream(Bytes(4));
  stream.seek(0, SeekOrigin::End);
  stream.write(Bytes(8, 4));  // 12 bytes, three chunks
  stream.set_size(6);         // position 12 beyond: moves to 6
  EXPECT_EQ(stream.size(), 6u);
  EXPECT_EQ(stream.position(), 6u);
  // 6 bytes need two 4-byte chunks, so the third is released and the capacity drops to 8.
  EXPECT_EQ(stream.chunk_count(), 2u);
  EXPECT_EQ(stream.capacity(), 8u);
  stream.seek(1, SeekOrigin::Begin);
  stream.set_size(5);  // position inside: kept
  EXPECT_EQ(stream.position(), 1u);
  stream.seek(0, SeekOrigin::End);
  stream.write(Bytes(6, 40));  // reuses the kept chunk, appends new zero-filled ones
  EXPECT_EQ(ReadEverything(stream), [] {
    auto expected = Bytes(5);
    auto tail = Bytes(6, 40);
    expected.insert(expected.end(), tail.begin(), tail.end());
    return expected;
  }());
  stream.set_size(20);  // growing keeps the position and fills with zeros
  EXPECT_EQ(stream.position(), 11u);
  // Byte 19 lies in the area added by growing to 20, so it reads as zero.
  EXPECT_EQ(ReadEverything(stream)[19], std::byte{0});
  stream.set_size(0);
  EXPECT_EQ(stream.position(), 0u);
  // Size 0 releases every chunk.
  EXPECT_EQ(stream.chunk_count(), 0u);
}

TEST(MemoryStream, ReadAllPassesWholeChunksAndKeepsThePosition) {
  MemoryStream<std::byte> stream(Bytes(3, 0xA0));
  stream.seek(0, SeekOrigin::End);
  stream.write(Bytes(4, 0xB0));
  stream.seek(2, SeekOrigin::Begin);
  CountingHex hex;
  // Although the position is 2, read_all covers all 7 bytes from the start. Its 3 pieces match
  // chunks of 3, 3 and 1 bytes, and finish is called once.
  EXPECT_EQ(stream.read_all(hex), "a0a1a2b0b1b2b3");
  EXPECT_EQ(hex.pieces, 3);
  EXPECT_EQ(hex.finishes, 1);
  EXPECT_EQ(stream.position(), 2u);
}

}  // namespace
}  // namespace iostreams
