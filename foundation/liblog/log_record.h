#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/liblog/memory_buffer.h"

namespace liblog {
class Logger;
}

namespace liblog::details {

// Text and numbers written into a buffer.
class BasicWriter {
 public:
  explicit BasicWriter(Buffer& buffer) : buffer_(buffer) {}
  void write(std::string_view text) { buffer_.append(text.data(), text.size()); }
  template <std::integral T>
  void write_decimal(T value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    buffer_.append(digits, static_cast<std::size_t>(result.ptr - digits));
  }
  void write_decimal(double value);
  const Buffer& buffer() const { return buffer_; }

 private:
  Buffer& buffer_;
};

class BasicMemoryWriter : private MemoryBuffer<512>, public BasicWriter {
 public:
  BasicMemoryWriter() : BasicWriter(static_cast<MemoryBuffer<512>&>(*this)) {}
};

// One line under construction: the prefix is written when it is made, the
// message through <<, and the whole line goes to the logger when it dies.
class LogRecord {
 public:
  LogRecord(Logger* logger, const char* function, std::uint8_t level);
  LogRecord(const LogRecord&) = delete;
  LogRecord& operator=(const LogRecord&) = delete;
  ~LogRecord();

  LogRecord& operator<<(const char* text);
  LogRecord& operator<<(std::string_view text);
  LogRecord& operator<<(const std::string& text) { return *this << std::string_view(text); }
  LogRecord& operator<<(char c) { return *this << std::string_view(&c, 1); }
  LogRecord& operator<<(std::uint8_t value);
  LogRecord& operator<<(double value);
  template <std::integral T>
  LogRecord& operator<<(T value) {
    try {
      writer.write_decimal(value);
    } catch (...) {
    }
    return *this;
  }

 private:
  Logger* logger;
  BasicMemoryWriter writer;
};

}  // namespace liblog::details
