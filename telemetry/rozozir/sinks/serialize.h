#pragma once

#include <memory>
#include <vector>

#include "telemetry/rozozir/sink.h"

namespace rozozir::sinks {

// Stamps each event's sendFromClientTime and hands on its compact JSON text.
class Serialize final : public Sink {
 public:
  explicit Serialize(std::unique_ptr<TransportSink> next);

  void send(std::vector<Event> events) override;
  void send(Event event) override;
  void flush() override;

 private:
  std::unique_ptr<TransportSink> next;
};

}  // namespace rozozir::sinks
