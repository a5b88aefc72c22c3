#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/core/utils/clock.h"
#include "telemetry/rozozir/event.h"

namespace rozozir {

// One flush under way: finished once its chain has handed on what it held,
// or has given up on it. Shared by the chain and everyone waiting for it.
class FlushProgress {
 public:
  // Marks it finished and wakes every waiter; later calls change nothing.
  void finish();
  bool finished() const;
  void wait();
  // True when it finished before `clock` reached `deadline`.
  bool wait_until(core::utils::Clock& clock, core::utils::Clock::time_point deadline);

 private:
  mutable std::mutex mutex_;
  std::condition_variable condition_;
  bool finished_ = false;
};

// One event standing for `count` equal events (equal by rozozir::event_hash)
// that a stage merged before handing them on.
struct CountedEvent {
  Event event;
  std::uint32_t count;
};

// A stage of a topic's chain, taking events; it owns the next stage. A send
// never tells its caller what became of the event: a stage that refuses one
// drops it.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void send(std::vector<Event> events) = 0;
  virtual void send(Event event) = 0;
  // Passes on everything held, then flushes the next stage.
  virtual void flush() = 0;
  // Starts a flush without waiting for it. A stage that cannot flush in the
  // background flushes here and returns a finished progress.
  virtual std::shared_ptr<FlushProgress> start_flush();
  // The same as sending each event `count` times in list order; a stage that
  // counts equal events takes the count at once.
  virtual void send_counted(std::vector<CountedEvent> events);
};

// A stage of a chain that takes serialized events (JSON texts).
class TransportSink {
 public:
  virtual ~TransportSink() = default;
  virtual void send(std::vector<std::string> texts) = 0;
  virtual void send(std::string text) = 0;
  virtual void flush() = 0;
};

}  // namespace rozozir
