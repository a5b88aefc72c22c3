#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace liblog {

enum Level : std::uint8_t { kTrace = 0, kDebug = 1, kInfo = 2, kWarn = 3, kError = 4 };

// Where finished log lines go. `write` receives one whole line, "\r\n"
// included; serialising calls from several threads is the logger's business.
class Logger {
 public:
  Logger(std::uint8_t level, std::string name) : level(level), name(std::move(name)) {}
  virtual ~Logger() = default;
  virtual void write(const char* data, std::size_t size) = 0;

  std::uint8_t level;  // the lowest level written
  std::string name;
};

namespace details {
// The process-wide logger of the in-house libraries. Nothing in the system
// installs one, so every logging statement stops at its first test.
inline std::atomic<Logger*> global_logger{nullptr};

inline Logger* enabled_logger(std::uint8_t level) {
  Logger* logger = global_logger.load(std::memory_order_acquire);
  return logger != nullptr && logger->level <= level ? logger : nullptr;
}
}  // namespace details

}  // namespace liblog

#include "foundation/liblog/log_record.h"

// One logging statement: LIBLOG(liblog::kWarn, "libsystem::f") << "text" << 5;
// Nothing is formatted unless a logger takes the level.
#define LIBLOG(level, function)                                                                   \
  if (::liblog::Logger* liblog_logger_ = ::liblog::details::enabled_logger(level); !liblog_logger_) { \
  } else                                                                                          \
    ::liblog::details::LogRecord(liblog_logger_, function, level)
