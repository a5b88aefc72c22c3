#pragma once

#include <memory>
#include <vector>

#include "telemetry/rozozir/sink.h"

namespace rozozir::sinks {

// Drops the events that fail rozozir::validate and hands on the rest.
class Validation final : public Sink {
 public:
  explicit Validation(std::unique_ptr<Sink> next);

  void send(std::vector<Event> events) override;
  void send(Event event) override;
  void send_counted(std::vector<CountedEvent> events) override;
  void flush() override;

 private:
  std::unique_ptr<Sink> next;
};

}  // namespace rozozir::sinks
