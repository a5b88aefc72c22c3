#pragma once

// The one clock through which the system reads the time for its waits and
// waits: every deadline, pause and time-out goes through a Clock given to
// the code that waits, so that a test can hand in a clock of its own and
// never wait for real seconds.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace core::utils {

class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  using duration = std::chrono::steady_clock::duration;

  virtual ~Clock() = default;

  virtual time_point now() = 0;
  virtual void sleep_until(time_point deadline) = 0;
  // Waits on `condition`, `lock` held as by std::condition_variable, until
  // `ready()` holds or the clock reaches `deadline`; returns `ready()`.
  virtual bool wait_until(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                          time_point deadline, const std::function<bool()>& ready) = 0;

  void sleep_for(duration pause) { sleep_until(now() + pause); }
};

// Real time (std::chrono::steady_clock) and real waits; shared by the whole
// process, without state.
Clock& SteadyClock();

}  // namespace core::utils
