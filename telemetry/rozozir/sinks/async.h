#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "telemetry/rozozir/sink.h"

namespace rozozir::sinks {

// The first stage of a chain: a bounded queue that any thread sends to, and
// one worker thread that hands its messages to the rest of the chain, so that
// only the worker ever touches the later stages.
//
// A flush travels through the queue: it finishes once the worker has handed
// on everything queued before it and flushed the chain. At most one flush
// waits in the queue; a flush that finds one there joins it, moved behind
// anything queued since, so repeated flushes never pile up and each still
// waits for what was queued before it.
//
// The worker survives every failure of the stages after it; the sink stops
// only when it is destroyed, and then hands what is queued to the chain on the
// destroying thread.
class Async final : public Sink {
 public:
  // Throws std::system_error when the thread cannot be started.
  Async(std::size_t maxQueueSize, std::unique_ptr<Sink> next);
  ~Async() override;

  void send(std::vector<Event> events) override;
  void send(Event event) override;
  // Waits for a flush without a time limit.
  void flush() override;
  std::shared_ptr<FlushProgress> start_flush() override;

  // Finishes its progress when destroyed unhandled, so no waiter is stranded.
  class FlushRequest {
   public:
    explicit FlushRequest(std::shared_ptr<FlushProgress> progress) : progress(std::move(progress)) {}
    FlushRequest(FlushRequest&&) noexcept = default;
    FlushRequest& operator=(FlushRequest&&) noexcept = default;
    ~FlushRequest() {
      if (progress) progress->finish();
    }
    std::shared_ptr<FlushProgress> progress;
  };
  using Message = std::variant<Event, FlushRequest>;

 private:
  bool enqueue(Event event);
  void worker_routine();
  void handle_queue_message(Message& message);

  std::deque<Message> queue;
  bool running = true;
  std::mutex queueMutex;
  std::condition_variable queueCondition;
  std::size_t maxQueueSize;
  std::unique_ptr<Sink> next;
  // The flush waiting in the queue, if any, and whether it is still last.
  std::shared_ptr<FlushProgress> pendingFlush;
  bool pendingFlushLast = false;
  std::thread worker;
};

}  // namespace rozozir::sinks
