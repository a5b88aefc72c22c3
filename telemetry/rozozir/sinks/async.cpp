#include "telemetry/rozozir/sinks/async.h"

#include <algorithm>

#include "foundation/liblog/logger.h"
#include "telemetry/rozozir/sinks/stage_errors.h"

namespace rozozir::sinks {
namespace {
constexpr const char* kWorker = "rozozir::sinks::Async::worker_routine";
constexpr const char* kHandle = "rozozir::sinks::Async::handle_queue_message";
}  // namespace

Async::Async(std::size_t maxQueueSize, std::unique_ptr<Sink> next)
    : maxQueueSize(maxQueueSize), next(std::move(next)) {
  worker = std::thread([this] { worker_routine(); });
}

Async::~Async() {
  bool was_running = false;
  {
    std::lock_guard lock(queueMutex);
    was_running = running;
    running = false;
  }
  queueCondition.notify_all();
  if (worker.joinable()) worker.join();
  std::deque<Message> left;
  {
    std::lock_guard lock(queueMutex);
    left.swap(queue);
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
    if (pendingFlush) pendingFlushLast = false;
  }
  queueCondition.notify_one();
  return true;
}

void Async::send(Event event) { enqueue(std::move(event)); }

void Async::send(std::vector<Event> events) {
  for (Event& event : events) enqueue(std::move(event));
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
    } else if (auto* request = std::get_if<FlushRequest>(&message)) {
      next->flush();
      request->progress->finish();
    } else {
      LIBLOG(liblog::kError, kHandle) << "Unknown message type in async sink queue.";
    }
  });
}

}  // namespace rozozir::sinks
