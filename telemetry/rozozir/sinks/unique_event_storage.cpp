/*
 * Counts repeated events by hash and hands each distinct one on once, with its total. add is the
 * single entry point for plain and counted input. send_all empties the map before handing on, so a
 * failing next stage loses that batch instead of resending it.
 */
#include "telemetry/rozozir/sinks/unique_event_storage.h"

#include "telemetry/rozozir/json.h"
#include "telemetry/rozozir/sinks/stage_errors.h"

namespace rozozir::sinks {

UniqueEventStorage::UniqueEventStorage(std::unique_ptr<Sink> next, std::size_t maxEvents)
    : next(std::move(next)), maxEvents(maxEvents) {}

void UniqueEventStorage::send(Event event) { add(std::move(event), 1); }

void UniqueEventStorage::add(Event event, std::uint32_t count) {
  bool full = false;
  // If hashing throws, the event is dropped, full stays false and nothing is sent.
  details::Guarded("rozozir::sinks::UniqueEventStorage::send", [&] {
    const std::uint32_t hash = event_hash(event);
    const auto found = events.find(hash);
    if (found != events.end()) {
      found->second.count += count;  // the stored event keeps its own times, id and variables
      return;
    }
    events.emplace(hash, Entry{std::move(event), count});
    // Equality rather than >=: with maxEvents 3, the third distinct event triggers send_all. With
    // maxEvents 0 the size never matches after an insert, so only flush hands events on.
    full = events.size() == maxEvents;
  });
  if (full) send_all();
}

void UniqueEventStorage::send(std::vector<Event> list) {
  for (Event& event : list) send(std::move(event));
}

void UniqueEventStorage::send_counted(std::vector<CountedEvent> list) {
  // A record with count zero adds nothing and is skipped.
  for (CountedEvent& record : list)
    if (record.count > 0) add(std::move(record.event), record.count);
}

void UniqueEventStorage::send_all() {
  std::unordered_map<std::uint32_t, Entry> taken;
  taken.swap(events);
  details::Guarded("rozozir::sinks::UniqueEventStorage::send_all", [&] {
    std::vector<Event> outgoing;
    outgoing.reserve(taken.size());
    for (auto& [hash, entry] : taken) {
      entry.event.variables.emplace_back("Count", nlohmann::json(entry.count));
      outgoing.push_back(std::move(entry.event));
    }
    taken.clear();
    next->send(std::move(outgoing));
  });
}

void UniqueEventStorage::flush() {
  send_all();
  next->flush();
}

}  // namespace rozozir::sinks
