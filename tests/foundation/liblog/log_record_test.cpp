/*
 * Tests the logging front end. The LIBLOG macro evaluates its stream arguments only when a global
 * logger is installed and the level reaches that logger's threshold, and each record reaches
 * Logger::write as one finished line. CollectingLogger keeps every written line. The LogLines
 * fixture swaps out the process-wide logger for each test and restores it afterwards. The growth
 * of MemoryBuffer is checked separately.
 */
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "foundation/liblog/logger.h"

namespace {

class CollectingLogger : public liblog::Logger {
 public:
  using liblog::Logger::Logger;
  void write(const char* data, std::size_t size) override { lines.emplace_back(data, size); }
  std::vector<std::string> lines;
};

// How many times a line's arguments were formatted; each test starts at 0.
int formatted = 0;
// Used as a log argument so the count shows whether a record's arguments were evaluated.
int Counted() {
  ++formatted;
  return 1;
}

// Each test starts with no logger and gives back the one it found.
class LogLines : public ::testing::Test {
 protected:
  void SetUp() override {
    // exchange removes the installed logger and leaves null in one step; TearDown puts it back.
    found_ = liblog::details::global_logger.exchange(nullptr);
    formatted = 0;
  }
  void TearDown() override { Install(found_); }
  void Install(liblog::Logger* logger) { liblog::details::global_logger.store(logger); }

 private:
  liblog::Logger* found_ = nullptr;
};

TEST_F(LogLines, NothingHappensWithoutALogger) {
  LIBLOG(liblog::kError, "f") << Counted();
  EXPECT_EQ(formatted, 0);
}

TEST_F(LogLines, LevelBelowTheLoggersWritesNothing) {
  CollectingLogger logger(liblog::kWarn, "x");
  Install(&logger);
  // With threshold kWarn, two of the five levels pass, and the arguments of the three skipped
  // records are never evaluated.
  for (std::uint8_t level = 0; level <= 4; ++level) LIBLOG(level, "f") << Counted();
  EXPECT_EQ(logger.lines.size(), 2u);
  EXPECT_EQ(formatted, 2);
}

TEST_F(LogLines, LineLayout) {
  CollectingLogger logger(0, "x");
  Install(&logger);
  const char* null_text = nullptr;
  // A uint8_t prints as a number rather than a character, and a null C string prints as "nullptr".
  LIBLOG(liblog::kWarn, "libhttp::parse_header_value") << "m " << std::uint8_t{7} << ' ' << -12 << ' ' << null_text;
  LIBLOG(5, nullptr) << "five";
  ASSERT_EQ(logger.lines.size(), 2u);

  // The thread field is the 32-bit FNV-1a hash of the kernel thread id's four bytes, low byte
  // first, printed in decimal.
  const auto id = static_cast<std::uint32_t>(::syscall(SYS_gettid));
  std::uint32_t hash = 0x811C9DC5u;
  for (int i = 0; i < 4; ++i) hash = (hash ^ ((id >> (8 * i)) & 0xFF)) * 16777619u;
  const std::string thread = std::to_string(hash);

  // The layout is timestamp with milliseconds, logger name, thread hash, level name, source, then
  // message, separated by " | " and ended by CRLF.
  const std::regex first(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} \| x \| )" + thread +
                         R"( \| WARN \| libhttp::parse_header_value \| m 7 -12 nullptr\r\n)");
  EXPECT_TRUE(std::regex_match(logger.lines[0], first)) << logger.lines[0];
  // Level 5 has no name, so its field is empty, and a null source prints as "nullptr".
  const std::regex second(R"(.* \| x \| \d+ \|  \| nullptr \| five\r\n)");
  EXPECT_TRUE(std::regex_match(logger.lines[1], second)) << logger.lines[1];
}

TEST_F(LogLines, LongLineIsWrittenWholeInOneCall) {
  CollectingLogger logger(0, "x");
  Install(&logger);
  const std::string long_text(2000, 'z');
  LIBLOG(liblog::kInfo, "f") << long_text << "|end";
  ASSERT_EQ(logger.lines.size(), 1u);
  // Even a 2000-character line arrives in a single write call, with its ending intact.
  EXPECT_NE(logger.lines[0].find(long_text + "|end\r\n"), std::string::npos);
}

TEST(MemoryBuffer, GrowsByHalfOrToWhatIsNeeded) {
  // The buffer starts with 4 bytes. One more byte grows it by half, to 6. Then 15 bytes are
  // needed, which is more than 6 plus half, so capacity becomes exactly 15.
  liblog::details::MemoryBuffer<4> buffer;
  buffer.append("abcd", 4);
  EXPECT_EQ(buffer.capacity(), 4u);
  buffer.append("e", 1);
  EXPECT_EQ(buffer.capacity(), 6u);
  buffer.append("0123456789", 10);
  EXPECT_EQ(buffer.capacity(), 15u);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), "abcde0123456789");
}

}  // namespace
