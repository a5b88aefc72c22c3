/*
 * Supplies the process-wide real-time Clock: steady_clock readings, real sleeps and
 * condition-variable waits, with no state of its own.
 */
#include "foundation/core/utils/clock.h"

#include <thread>

namespace core::utils {
namespace {

class Steady final : public Clock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  void sleep_until(time_point deadline) override { std::this_thread::sleep_until(deadline); }
  bool wait_until(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, time_point deadline,
                  const std::function<bool()>& ready) override {
    // The predicate overload re-checks ready() after each wake-up and returns its last value,
    // which may be false at the deadline.
    return condition.wait_until(lock, deadline, ready);
  }
};

}  // namespace

Clock& SteadyClock() {
  static Steady clock;  // no state, so nothing to destroy in any order
  return clock;
}

}  // namespace core::utils
