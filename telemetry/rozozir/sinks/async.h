#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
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
//
// With `mergeEvents` set, equal valid events (by rozozir::event_hash) are
// merged on the sending thread, in a map under the queue's lock, and reach
// the chain as counted records (send_counted): all of them once the map holds
// `mergeEvents` distinct events, and before every flush. A repeated event then
// costs its sender no queue slot and no wake-up of the worker, and is freed on
// the thread that made it. Events that fail validation or cannot be hashed
// are queued as they are, ahead of the merged ones, for a chain that drops
// them (validation, then a unique-event storage). A batch is dropped whole
// when the queue already holds `maxQueueSize` events.
class Async final : public Sink {
 public:
  // Throws std::system_error when the thread cannot be started.
  Async(std::size_t maxQueueSize, std::unique_ptr<Sink> next, std::size_t mergeEvents = 0);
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
  using Message = std::variant<Event, FlushRequest, std::vector<CountedEvent>>;

 private:
  bool enqueue(Event event);
  void merge(Event event);
  // Queues the merged events as one batch; true when one was queued.
  bool hand_on_merged();
  void worker_routine();
  void handle_queue_message(Message& message);

  std::deque<Message> queue;
  bool running = true;
  std::mutex queueMutex;
  std::condition_variable queueCondition;
  std::size_t maxQueueSize;
  std::unique_ptr<Sink> next;
  std::size_t mergeEvents;
  std::unordered_map<std::uint32_t, CountedEvent> merged;
  std::size_t queuedEvents = 0;  // in the queue, single or in batches
  // The flush waiting in the queue, if any, and whether it is still last.
  std::shared_ptr<FlushProgress> pendingFlush;
  bool pendingFlushLast = false;
  std::thread worker;
};

}  // namespace rozozir::sinks
