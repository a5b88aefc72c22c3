#pragma once

// A process environment variable that a test sets while the object lives;
// the variable then has its earlier value again, or none. And the same for
// TZ, which the C library also reads again (tzset) at each change.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

namespace ztest {

class EnvironmentVariable {
 public:
  // Only remembers the earlier value: Set gives the test's.
  explicit EnvironmentVariable(std::string name) : name_(std::move(name)) {
    if (const char* earlier = std::getenv(name_.c_str())) earlier_ = earlier;
  }
  EnvironmentVariable(std::string name, const std::string& value) : EnvironmentVariable(std::move(name)) { Set(value); }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
  ~EnvironmentVariable() {
    if (earlier_)
      ::setenv(name_.c_str(), earlier_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }

  void Set(const std::string& value) const { ::setenv(name_.c_str(), value.c_str(), 1); }

 private:
  std::string name_;
  std::optional<std::string> earlier_;
};

class TimeZoneFor {
 public:
  TimeZoneFor() = default;
  explicit TimeZoneFor(const std::string& zone) { Use(zone); }
  TimeZoneFor(const TimeZoneFor&) = delete;
  TimeZoneFor& operator=(const TimeZoneFor&) = delete;
  ~TimeZoneFor() {
    variable_.reset();
    ::tzset();
  }

  void Use(const std::string& zone) {
    variable_.emplace("TZ").Set(zone);
    ::tzset();
  }

 private:
  std::optional<EnvironmentVariable> variable_;
};

}  // namespace ztest
