/*
 * FlushProgress is a one-shot flag guarded by a mutex and signalled through a condition variable.
 * The Sink defaults build counted sends and background flushes from the plain send and the
 * blocking flush.
 */
#include "telemetry/rozozir/sink.h"

namespace rozozir {

void FlushProgress::finish() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  condition_.notify_all();
}

bool FlushProgress::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

void FlushProgress::wait() {
  std::unique_lock lock(mutex_);
  condition_.wait(lock, [this] { return finished_; });
}

bool FlushProgress::wait_until(core::utils::Clock& clock, core::utils::Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return clock.wait_until(condition_, lock, deadline, [this] { return finished_; });
}

void Sink::send_counted(std::vector<CountedEvent> events) {
  for (CountedEvent& record : events) {
    if (record.count == 0) continue;
    // A count of 3 sends two copies and then moves the original, so the last send needs no copy.
    for (std::uint32_t i = 1; i < record.count; ++i) send(record.event);
    send(std::move(record.event));
  }
}

std::shared_ptr<FlushProgress> Sink::start_flush() {
  flush();
  auto progress = std::make_shared<FlushProgress>();
  progress->finish();
  return progress;
}

}  // namespace rozozir
