/*
 * Tests FileStream, a stream over a file opened by path with an access and a mode, inside a fresh
 * temporary folder for each test. It covers writing, reading, seeking and resizing, the position
 * after OpenAlways, read_all through a transform, argument checks made before any file is created,
 * system errors naming the failed call, the closed state of a moved-from stream, and long paths.
 * Errors of the stream itself arrive as IOStreamsException with a numeric code; errors from the
 * system arrive as liberror::SystemException.
 */
#include "foundation/iostreams/file_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/iostreams/hex_transform.h"
#include "foundation/iostreams/iostreams_exception.h"
#include "foundation/liberror/system_exception.h"

namespace iostreams {
namespace {

namespace fs = std::filesystem;

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zendra-filestream-XXXXXX";
    // mkdtemp overwrites XXXXXX in place, so the buffer must be writable; afterwards it holds the
    // created folder's name.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // remove_all deletes the folder and any files the test left in it.
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// A view of the text's characters as bytes, without copying, for write.
std::span<const std::byte> AsBytes(std::string_view text) { return std::as_bytes(std::span(text.data(), text.size())); }

struct CountingHex : ToHexTransform<std::byte> {
  // Counts calls so a test can see how many blocks read_all passed to the transform.
  void transform(const std::byte* data, unsigned int count, const Sink& sink) override {
    ++pieces;
    ToHexTransform<std::byte>::transform(data, count, sink);
  }
  int pieces = 0;
};

TEST_F(FileStreamTest, WritesReadsSeeksAndResizes) {
  FileStream stream(Path("a.bin"), FileAccess::ReadWrite, FileMode::OpenAlways, 0, 0);
  EXPECT_EQ(stream.write(AsBytes("hello world")), 11u);
  EXPECT_EQ(stream.size(), 11u);
  EXPECT_EQ(stream.position(), 11u);
  // Five back from the end of 11 bytes is position 6, so the read returns the last five bytes.
  stream.seek(-5, SeekOrigin::End);
  std::byte buffer[16];
  ASSERT_EQ(stream.read(buffer), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "world");
  // At the end of the file, read returns 0 rather than throwing.
  EXPECT_EQ(stream.read(buffer), 0u);

  stream.set_size(5);  // position 11 was beyond: it ends at the new end
  EXPECT_EQ(stream.size(), 5u);
  EXPECT_EQ(stream.position(), 5u);
  stream.seek(2, SeekOrigin::Begin);
  stream.set_size(8);  // inside: kept
  EXPECT_EQ(stream.position(), 2u);
  EXPECT_EQ(stream.size(), 8u);

  try {
    stream.seek(9, SeekOrigin::Begin);
    FAIL();
  } catch (const IOStreamsException& e) {
    // 9 is past the size of 8, so the seek throws code 6 and its message.
    EXPECT_EQ(e.code, 6);
    EXPECT_STREQ(e.what(), "IOSTREAMS[0x00000006] offset is larger than the data size");
  }
}

TEST_F(FileStreamTest, OpenAlwaysStartsAtZeroOnAnExistingFile) {
  // The temporary ofstream is closed at the end of this statement, before FileStream opens the
  // file.
  std::ofstream(Path("b.txt")) << "0123456789";
  FileStream stream(Path("b.txt"), FileAccess::ReadWrite, FileMode::OpenAlways, 0, 0);
  EXPECT_EQ(stream.position(), 0u);
  EXPECT_EQ(stream.size(), 10u);
}

TEST_F(FileStreamTest, ReadAllReadsInBlocksAndRestoresThePosition) {
  FileStream stream(Path("c.bin"), FileAccess::ReadWrite, FileMode::CreateNew, 0, 0);
  const std::string content(4097, 'x');
  stream.write(AsBytes(content));
  stream.seek(100, SeekOrigin::Begin);
  CountingHex hex;
  const std::string text = stream.read_all(hex);
  EXPECT_EQ(text.size(), 2 * 4097u);
  EXPECT_EQ(text.substr(0, 4), "7878");
  // All 4097 bytes come out as hex, so read_all starts at 0 whatever the position. Two pieces mean
  // the block size is at least 2049 and below 4097; 78 is the hex of x.
  EXPECT_EQ(hex.pieces, 2);
  EXPECT_EQ(stream.position(), 100u);

  // Resizing without writing data; read_all then throws code 8 for a file this large.
  stream.set_size(0x80000000ull);  // sparse
  try {
    stream.read_all(hex);
    FAIL();
  } catch (const IOStreamsException& e) {
    EXPECT_EQ(e.code, 8);
  }
}

TEST_F(FileStreamTest, BadArgumentsFailBeforeAnythingIsOpened) {
  struct Case {
    int access, mode, code;
  } cases[] = {{0, 4, 3}, {4, 4, 3}, {3, 0, 4}, {3, 6, 4}};
  for (const auto& c : cases) {
    try {
      FileStream(Path("never"), static_cast<FileAccess>(c.access), static_cast<FileMode>(c.mode), 0, 0);
      ADD_FAILURE();
    } catch (const IOStreamsException& e) {
      EXPECT_EQ(e.code, c.code);
    }
  }
  // No file appears, so the checks run before anything is opened.
  EXPECT_FALSE(fs::exists(Path("never")));
}

TEST_F(FileStreamTest, SystemFailuresNameTheCall) {
  try {
    FileStream(Path("missing"), FileAccess::Read, FileMode::OpenExisting, 0, 0);
    FAIL();
  } catch (const liberror::SystemException& e) {
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(e.context, "CreateFile");
  }
  try {
    // A byte that is not valid UTF-8 makes the path fail conversion, with its own system code.
    FileStream(std::string("bad\xff", 4), FileAccess::Read, FileMode::OpenExisting, 0, 0);
    FAIL();
  } catch (const liberror::SystemException& e) {
    EXPECT_EQ(e.code, 1113);
  }
}

TEST_F(FileStreamTest, MovedFromStreamIsClosed) {
  FileStream first(Path("d.bin"), FileAccess::ReadWrite, FileMode::CreateAlways, 0, 0);
  FileStream second(std::move(first));
  second.write(AsBytes("abc"));
  EXPECT_EQ(second.size(), 3u);
  try {
    // first is left closed: size() throws code 5 instead of reaching the file.
    first.size();
    FAIL();
  } catch (const IOStreamsException& e) {
    EXPECT_EQ(e.code, 5);
  }
}

TEST_F(FileStreamTest, LongPathsBecomeAbsoluteLongForm) {
  // 260 units and more go through the long form; the file must still be reachable.
  fs::path deep = dir_;
  while (deep.string().size() < 300) deep /= std::string(40, 'd');
  fs::create_directories(deep);
  const std::string path = (deep / "long.bin").string();
  {
    // The inner scope closes the stream so that file_size sees the written bytes.
    FileStream stream(path, FileAccess::Write, FileMode::CreateNew, 0, 0);
    stream.write(AsBytes("long"));
  }
  EXPECT_EQ(fs::file_size(path), 4u);
}

}  // namespace
}  // namespace iostreams
