#pragma once

// Installed as the library's logger while it lives, then the logger it found
// is put back; keeps the lines from warnings up.

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/liblog/logger.h"

namespace libsystem_test {

class WarningLog : public liblog::Logger {
 public:
  WarningLog() : liblog::Logger(liblog::kWarn, "test"), found_(liblog::details::global_logger.exchange(this)) {}
  WarningLog(const WarningLog&) = delete;
  WarningLog& operator=(const WarningLog&) = delete;
  ~WarningLog() override { liblog::details::global_logger.store(found_); }
  void write(const char* data, std::size_t size) override { lines.emplace_back(data, size); }

  std::vector<std::string> lines;

 private:
  liblog::Logger* found_;
};

}  // namespace libsystem_test
