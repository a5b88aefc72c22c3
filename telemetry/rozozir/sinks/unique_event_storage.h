#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "telemetry/rozozir/sink.h"

namespace rozozir::sinks {

// Keeps each distinct event once (by rozozir::event_hash) with a count of its
// repetitions, and hands them all on, each with a "Count" variable, when it
// holds `maxEvents` of them or is flushed.
class UniqueEventStorage final : public Sink {
 public:
  UniqueEventStorage(std::unique_ptr<Sink> next, std::size_t maxEvents);

  void send(std::vector<Event> events) override;
  void send(Event event) override;
  // Adds each record's count to its stored event, or stores the record's
  // event with that count: the same as sending it `count` times when, as in
  // a chain, the records come from a merge that passes its events on at the
  // same number of distinct events as this storage.
  void send_counted(std::vector<CountedEvent> events) override;
  void flush() override;

 private:
  struct Entry {
    Event event;
    std::uint32_t count;
  };

  void add(Event event, std::uint32_t count);
  void send_all();

  std::unique_ptr<Sink> next;
  std::unordered_map<std::uint32_t, Entry> events;
  std::size_t maxEvents;
};

}  // namespace rozozir::sinks
