#include "telemetry/rozozir/sinks/async.h"

#include <algorithm>

#include "foundation/liblog/logger.h"
#include "telemetry/rozozir/json.h"
#include "telemetry/rozozir/sinks/stage_errors.h"
#include "telemetry/rozozir/validate.h"

namespace rozozir::sinks {
namespace {
constexpr const char* kWorker = "rozozir::sinks::Async::worker_routine";
constexpr const char* kHandle = "rozozir::sinks::Async::handle_queue_message";
}  // namespace

Async::Async(std::size_t maxQueueSize, std::unique_ptr<Sink> next, std::size_t mergeEvents)
    : maxQueueSize(maxQueueSize), next(std::move(next)), mergeEvents(mergeEvents) {
  worker = std::thread([this] { worker_routine(); });
}

Async::~Async() {
  bool was_running = false;
  {
    std::lock_guard lock(queueMutex);
    was_running = running;
    if (running) hand_on_merged();
    running = false;
  }
  queueCondition.notify_all();
  if (worker.joinable()) worker.join();
  std::deque<Message> left;
  {
    std::lock_guard lock(queueMutex);
    left.swap(queue);
    queuedEvents = 0;
    pendingFlush.reset();
  }
  if (was_running)
    for (Message& message : left) handle_queue_message(message);
  // Flush requests left unhandled finish as they are destroyed.
}

bool Async::enqueue(Event event) {
  {
    std::lock_guard lock(queueMutex);
    if (queue.size() >= maxQueueSize || !running) return false;
    queue.emplace_back(std::move(event));
    ++queuedEvents;
    if (pendingFlush) pendingFlushLast = false;
  }
  queueCondition.notify_one();
  return true;
}

void Async::merge(Event event) {
  std::uint32_t hash = 0;
  bool mergeable = false;
  try {
    mergeable = validate(event);
    if (mergeable) hash = event_hash(event);
  } catch (...) {
    mergeable = false;
  }
  if (!mergeable) {
    // Queued at once, ahead of what is merged: the merging chain drops it
    // either way, and handing the merged events on here would part them from
    // repeats still to come.
    enqueue(std::move(event));
    return;
  }
  bool queued = false;
  {
    std::lock_guard lock(queueMutex);
    if (!running) return;
    const auto found = merged.find(hash);
    if (found != merged.end()) {
      ++found->second.count;  // the merged event keeps its own times, id and variables
    } else {
      merged.emplace(hash, CountedEvent{std::move(event), 1});
      if (merged.size() >= mergeEvents) queued = hand_on_merged();
    }
  }
  if (queued) queueCondition.notify_one();
  // A repeated event is freed on return, outside the lock, by the thread
  // that made it: its allocator's cache takes the memory back.
}

bool Async::hand_on_merged() {
  if (merged.empty()) return false;
  std::vector<CountedEvent> batch;
  batch.reserve(merged.size());
  for (auto& entry : merged) batch.push_back(std::move(entry.second));
  merged.clear();
  if (queuedEvents >= maxQueueSize) return false;  // dropped, as single events beyond a full queue
  queuedEvents += batch.size();
  queue.emplace_back(std::move(batch));
  if (pendingFlush) pendingFlushLast = false;
  return true;
}

void Async::send(Event event) {
  if (mergeEvents > 0)
    merge(std::move(event));
  else
    enqueue(std::move(event));
}

void Async::send(std::vector<Event> events) {
  for (Event& event : events) send(std::move(event));
}

std::shared_ptr<FlushProgress> Async::start_flush() {
  std::shared_ptr<FlushProgress> progress;
  {
    std::lock_guard lock(queueMutex);
    if (!running) {
      progress = std::make_shared<FlushProgress>();
      progress->finish();
      return progress;
    }
    hand_on_merged();
    if (pendingFlush) {
      if (!pendingFlushLast) {
        // Behind what was queued since, so that it covers this caller too.
        const auto at = std::find_if(queue.begin(), queue.end(), [this](const Message& message) {
          const auto* request = std::get_if<FlushRequest>(&message);
          return request != nullptr && request->progress == pendingFlush;
        });
        FlushRequest moved = std::move(std::get<FlushRequest>(*at));
        queue.erase(at);
        queue.emplace_back(std::move(moved));
        pendingFlushLast = true;
      }
      return pendingFlush;
    }
    progress = std::make_shared<FlushProgress>();
    queue.emplace_back(FlushRequest(progress));  // flush requests are not counted against the limit
    pendingFlush = progress;
    pendingFlushLast = true;
  }
  queueCondition.notify_one();
  return progress;
}

void Async::flush() { start_flush()->wait(); }

void Async::worker_routine() {
  LIBLOG(liblog::kInfo, kWorker) << "Worker thread started.";
  try {
    for (;;) {
      {
        std::lock_guard lock(queueMutex);
        if (!running) break;
      }
      LIBLOG(liblog::kTrace, kWorker) << "Waiting event.";
      std::optional<Message> message;
      {
        std::unique_lock lock(queueMutex);
        queueCondition.wait(lock, [this] { return !queue.empty() || !running; });
        if (running) {
          message.emplace(std::move(queue.front()));
          queue.pop_front();
          if (std::holds_alternative<Event>(*message))
            --queuedEvents;
          else if (const auto* batch = std::get_if<std::vector<CountedEvent>>(&*message))
            queuedEvents -= batch->size();
          if (const auto* request = std::get_if<FlushRequest>(&*message);
              request != nullptr && request->progress == pendingFlush) {
            pendingFlush.reset();
          }
        }
      }
      if (!message) {
        LIBLOG(liblog::kInfo, kWorker) << "No event dequeued.";
        break;
      }
      LIBLOG(liblog::kTrace, kWorker) << "Event dequeued.";
      handle_queue_message(*message);
    }
  } catch (const std::exception& error) {
    LIBLOG(liblog::kError, kWorker) << error.what();
  } catch (...) {
    LIBLOG(liblog::kError, kWorker) << "Unhandled exception.";
  }
  const auto stop = [this] {
    {
      std::lock_guard lock(queueMutex);
      if (!running) return;
      running = false;
    }
    queueCondition.notify_all();
  };
  stop();
  LIBLOG(liblog::kInfo, "rozozir::sinks::Async::worker_routine::<lambda_1>::operator ()")
      << "Worker thread stopped.";
}

void Async::handle_queue_message(Message& message) {
  // Whatever the later stages throw costs this message only; a flush request
  // whose flush failed still finishes when it is destroyed.
  details::Guarded(kHandle, [&] {
    if (auto* event = std::get_if<Event>(&message)) {
      next->send(std::move(*event));
    } else if (auto* batch = std::get_if<std::vector<CountedEvent>>(&message)) {
      next->send_counted(std::move(*batch));
    } else if (auto* request = std::get_if<FlushRequest>(&message)) {
      next->flush();
      request->progress->finish();
    } else {
      LIBLOG(liblog::kError, kHandle) << "Unknown message type in async sink queue.";
    }
  });
}

}  // namespace rozozir::sinks
