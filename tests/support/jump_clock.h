#pragma once

// A clock for tests that never waits: a wait whose condition does not hold
// moves the time to its deadline at once, as if the whole wait had passed,
// and a sleep moves it to the sleep's end. The time starts at the epoch of
// the steady clock and moves only so.

#include <atomic>

#include "foundation/core/utils/clock.h"

namespace test_support {

class JumpClock final : public core::utils::Clock {
 public:
  time_point now() override { return time_point(duration(now_.load())); }
  void sleep_until(time_point deadline) override { MoveTo(deadline); }
  bool wait_until(std::condition_variable&, std::unique_lock<std::mutex>&, time_point deadline,
                  const std::function<bool()>& ready) override {
    if (ready()) return true;
    MoveTo(deadline);
    return ready();
  }

 private:
  void MoveTo(time_point moment) {
    auto current = now_.load();
    const auto target = moment.time_since_epoch().count();
    while (current < target && !now_.compare_exchange_weak(current, target)) {
    }
  }

  std::atomic<duration::rep> now_{0};
};

}  // namespace test_support
