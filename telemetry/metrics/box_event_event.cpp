/*
 * Appends the feed event's document type, direction and event type as three text variables after
 * the box's, in that order.
 */
#include "telemetry/metrics/box_event_event.h"

namespace core::metrics {

void BoxEventEvent::AddEvent(const std::string& documentType, const std::string& direction,
                             const std::string& eventType) {
  event_.variables.emplace_back("DocumentType", documentType);
  event_.variables.emplace_back("DocumentDirection", direction);
  event_.variables.emplace_back("EventType", eventType);
}

}  // namespace core::metrics
