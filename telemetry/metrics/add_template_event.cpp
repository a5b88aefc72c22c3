/*
 * Appends the host's TypeNamedId as one text variable after the box's.
 */
#include "telemetry/metrics/add_template_event.h"

namespace core::metrics {

void AddTemplateEvent::AddType(const std::string& typeNamedId) {
  event_.variables.emplace_back("TypeNamedId", typeNamedId);
}

}  // namespace core::metrics
