#pragma once

// A fresh, empty platform home for one test: ZENDRA_PLATFORM_HOME points at a
// new temporary directory while the object lives, and the directory goes
// with it; the variable then has its earlier value again.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace ztest {

class TemporaryPlatformHome {
 public:
  TemporaryPlatformHome() {
    if (const char* earlier = std::getenv("ZENDRA_PLATFORM_HOME")) earlier_ = earlier;
    std::string pattern = (std::filesystem::temp_directory_path() / "zendra-home-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    ::setenv("ZENDRA_PLATFORM_HOME", path_.c_str(), 1);
  }
  TemporaryPlatformHome(const TemporaryPlatformHome&) = delete;
  TemporaryPlatformHome& operator=(const TemporaryPlatformHome&) = delete;
  ~TemporaryPlatformHome() {
    if (earlier_)
      ::setenv("ZENDRA_PLATFORM_HOME", earlier_->c_str(), 1);
    else
      ::unsetenv("ZENDRA_PLATFORM_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::optional<std::string> earlier_;
};

}  // namespace ztest
