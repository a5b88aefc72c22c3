/*
 * Turns each event into compact JSON text and forwards the texts one at a time, so that a failure
 * drops only that event.
 */
#include "telemetry/rozozir/sinks/serialize.h"

#include "telemetry/rozozir/json.h"
#include "telemetry/rozozir/sinks/stage_errors.h"

namespace rozozir::sinks {

Serialize::Serialize(std::unique_ptr<TransportSink> next) : next(std::move(next)) {}

void Serialize::send(Event event) {
  // An event that cannot be written is dropped alone.
  details::Guarded("rozozir::sinks::Serialize::send", [&] {
    // The time is set on this stage's own copy just before writing, so it is the moment of
    // serializing.
    event.sendFromClientTime = libsystem::DateTime::now();
    next->send(dump(to_json(event)));
  });
}

void Serialize::send(std::vector<Event> events) {
  for (Event& event : events) send(std::move(event));
}

void Serialize::flush() { next->flush(); }

}  // namespace rozozir::sinks
