/*
 * Builds one log line in a memory buffer. The constructor writes the prefix
 * "YYYY-MM-DDThh:mm:ss.mmm | name | thread | LEVEL | function | " from the system clock in UTC.
 * The << operators append the message, and the destructor adds "\r\n" and hands the whole line to
 * the logger. Every step swallows exceptions, so a logging statement never throws; a failure only
 * leaves the line cut short.
 */
#include "foundation/liblog/log_record.h"

#include <chrono>
#include <cstdio>

#include "foundation/liblog/logger.h"
#include "platform/processthreadsapi.h"

namespace liblog::details {
namespace {

std::string_view LevelName(std::uint8_t level) {
  static constexpr std::string_view kNames[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};
  // Levels above 4 get an empty name.
  return level < 5 ? kNames[level] : std::string_view();
}

// FNV-1a over the thread's 32-bit system id, least significant byte first.
std::uint32_t ThreadNumber() {
  // The id is hashed, so the thread column is a stable number for each thread rather than the
  // system id itself.
  const auto id = static_cast<std::uint32_t>(GetCurrentThreadId());
  std::uint32_t hash = 0x811C9DC5u;
  for (int i = 0; i < 4; ++i) {
    hash ^= (id >> (8 * i)) & 0xFFu;
    hash *= 16777619u;
  }
  return hash;
}

void WriteTwoDigits(BasicWriter& writer, unsigned value) {
  // Only the last two digits are written, zero-padded: 7 gives "07".
  const char digits[2] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
  writer.write(std::string_view(digits, 2));
}

}  // namespace

void BasicWriter::write_decimal(double value) {
  char digits[32];
  // With no format given, the shortest text that reads back as the same value is written.
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  buffer_.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

LogRecord::LogRecord(Logger* logger, const char* function, std::uint8_t level) : logger(logger) {
  try {
    using namespace std::chrono;
    const auto now = time_point_cast<milliseconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date(day);
    // The time of day is what remains after midnight UTC; 5 ms is written as ".005".
    const hh_mm_ss<milliseconds> time(now - day);
    // The year is written without padding.
    writer.write_decimal(static_cast<int>(date.year()));
    writer.write("-");
    WriteTwoDigits(writer, static_cast<unsigned>(date.month()));
    writer.write("-");
    WriteTwoDigits(writer, static_cast<unsigned>(date.day()));
    writer.write("T");
    WriteTwoDigits(writer, static_cast<unsigned>(time.hours().count()));
    writer.write(":");
    WriteTwoDigits(writer, static_cast<unsigned>(time.minutes().count()));
    writer.write(":");
    WriteTwoDigits(writer, static_cast<unsigned>(time.seconds().count()));
    const auto ms = static_cast<unsigned>(time.subseconds().count());
    const char millis[4] = {'.', static_cast<char>('0' + ms / 100), static_cast<char>('0' + ms / 10 % 10),
                            static_cast<char>('0' + ms % 10)};
    writer.write(std::string_view(millis, 4));
    writer.write(" | ");
    writer.write(logger->name);
    writer.write(" | ");
    writer.write_decimal(ThreadNumber());
    writer.write(" | ");
    writer.write(LevelName(level));
    writer.write(" | ");
    writer.write(function != nullptr ? std::string_view(function) : std::string_view("nullptr"));
    writer.write(" | ");
  } catch (...) {
  }
}

LogRecord::~LogRecord() {
  // No exception may leave the destructor; if the write fails, the line is lost.
  try {
    writer.write("\r\n");
    logger->write(writer.buffer().data(), writer.buffer().size());
  } catch (...) {
  }
}

LogRecord& LogRecord::operator<<(const char* text) {
  // A null string is written as "nullptr", as a null function name is in the prefix.
  return *this << (text != nullptr ? std::string_view(text) : std::string_view("nullptr"));
}

LogRecord& LogRecord::operator<<(std::string_view text) {
  try {
    writer.write(text);
  } catch (...) {
  }
  return *this;
}

LogRecord& LogRecord::operator<<(std::uint8_t value) {
  try {
    // Widened so that an 8-bit value is written as a number: 65 gives "65", not "A".
    writer.write_decimal(static_cast<unsigned>(value));
  } catch (...) {
  }
  return *this;
}

LogRecord& LogRecord::operator<<(double value) {
  try {
    writer.write_decimal(value);
  } catch (...) {
  }
  return *this;
}

}  // namespace liblog::details
