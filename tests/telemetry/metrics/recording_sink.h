#pragma once

// The last stage of a test's chain: keeps every event that reaches it.

#include <utility>
#include <vector>

#include "telemetry/rozozir/sink.h"

namespace metrics_test {

class RecordingSink final : public rozozir::Sink {
 public:
  explicit RecordingSink(std::vector<rozozir::Event>* events) : events_(events) {}
  void send(std::vector<rozozir::Event> events) override {
    for (auto& event : events) send(std::move(event));
  }
  void send(rozozir::Event event) override { events_->push_back(std::move(event)); }
  void flush() override {}

 private:
  std::vector<rozozir::Event>* events_;
};

}  // namespace metrics_test
