#pragma once

#include <string>

#include "telemetry/rozozir/event.h"

namespace core::metrics {

// The event of one failure reported to the host: named by the class and the
// member, with the message as its one variable "ErrMessage".
class ErrorEvent {
 public:
  ErrorEvent(std::string category, std::string action, std::string message);

  const rozozir::Event& event() const { return event_; }

 private:
  rozozir::Event event_;
};

}  // namespace core::metrics
