#pragma once

#include <string>
#include <string_view>

#include "telemetry/metrics/box_context_event.h"

namespace core::metrics {

// A call on one event of the box's feed: adds the event's "DocumentType",
// "DocumentDirection" and "EventType" texts after the box's variables.
//
// The event record (a BoxEventRecord) lives in a layer above this one, so it
// is read through a template, as the context record is.
class BoxEventEvent : public BoxContextEvent {
 public:
  template <typename Info, typename Record>
  BoxEventEvent(std::string_view category, std::string_view action, const Info& info, const Record& record)
      : BoxContextEvent(category, action, info) {
    AddEvent(record.GetDocumentTypeName(), record.GetDirection(), record.GetEventType());
  }

 private:
  void AddEvent(const std::string& documentType, const std::string& direction, const std::string& eventType);
};

}  // namespace core::metrics
