#pragma once

// The host level for one test: the level lives once per process, and what a
// later test reads (a boolean as 1 or -1, a cut description) depends on it.
// The level found is set again when the object goes.

#include <cstdint>

#include "addin/details/host_level.h"

namespace ztest {

class HostLevelFor {
 public:
  HostLevelFor() = default;
  explicit HostLevelFor(std::uint32_t level) { Use(level); }
  HostLevelFor(const HostLevelFor&) = delete;
  HostLevelFor& operator=(const HostLevelFor&) = delete;
  ~HostLevelFor() { SetHostLevel(found_); }

  void Use(std::uint32_t level) const { SetHostLevel(level); }

 private:
  const std::uint32_t found_ = GetHostLevel();
};

}  // namespace ztest
