#pragma once

// A fresh, empty platform home for one test: ZENDRA_PLATFORM_HOME points at a
// new temporary directory while the object lives, and the directory goes
// with it; the variable then has its earlier value again.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "support/environment.h"

namespace ztest {

class TemporaryPlatformHome {
 public:
  TemporaryPlatformHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zendra-home-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    variable_.Set(pattern);
  }
  TemporaryPlatformHome(const TemporaryPlatformHome&) = delete;
  TemporaryPlatformHome& operator=(const TemporaryPlatformHome&) = delete;
  ~TemporaryPlatformHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  EnvironmentVariable variable_{"ZENDRA_PLATFORM_HOME"};
  std::filesystem::path path_;
};

}  // namespace ztest
