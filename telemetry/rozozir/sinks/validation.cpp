/*
 * Filters events through rozozir::validate before the next stage and logs how many were dropped. A
 * failure of the next stage is logged and swallowed on each call.
 */
#include "telemetry/rozozir/sinks/validation.h"

#include <algorithm>

#include "foundation/liblog/logger.h"
#include "telemetry/rozozir/sinks/stage_errors.h"
#include "telemetry/rozozir/validate.h"

namespace rozozir::sinks {
namespace {
constexpr const char* kSend = "rozozir::sinks::Validation::send";
}

Validation::Validation(std::unique_ptr<Sink> next) : next(std::move(next)) {}

void Validation::send(Event event) {
  if (!validate(event)) {
    LIBLOG(liblog::kDebug, kSend) << "Rozozir skips 1 event due to validation";
    return;
  }
  details::Guarded(kSend, [&] { next->send(std::move(event)); });
}

void Validation::send(std::vector<Event> events) {
  // stable_partition keeps the valid events in their original order. For 5 events with 2 invalid,
  // 3 go on and the log says 2.
  const auto kept = std::stable_partition(events.begin(), events.end(), [](const Event& e) { return validate(e); });
  const auto skipped = static_cast<std::size_t>(events.end() - kept);
  events.erase(kept, events.end());
  if (skipped > 0) {
    LIBLOG(liblog::kDebug, kSend) << "Rozozir skips " << skipped << " events due to validation";
  }
  // The next stage is called even when every event was dropped and the vector is empty.
  details::Guarded(kSend, [&] { next->send(std::move(events)); });
}

void Validation::send_counted(std::vector<CountedEvent> events) {
  const auto kept =
      std::stable_partition(events.begin(), events.end(), [](const CountedEvent& e) { return validate(e.event); });
  std::size_t skipped = 0;
  // Skipped repetitions are counted, not records: one invalid record with count 4 logs 4.
  for (auto at = kept; at != events.end(); ++at) skipped += at->count;
  events.erase(kept, events.end());
  if (skipped > 0) {
    LIBLOG(liblog::kDebug, kSend) << "Rozozir skips " << skipped << " events due to validation";
  }
  details::Guarded(kSend, [&] { next->send_counted(std::move(events)); });
}

void Validation::flush() { next->flush(); }

}  // namespace rozozir::sinks
