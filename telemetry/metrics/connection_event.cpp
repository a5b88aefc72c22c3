/*
 * Appends the component type as given, plus a ComponentBitSet that is always the fixed text x86.
 */
#include "telemetry/metrics/connection_event.h"

#include <string>

namespace core::metrics {

void ConnectionEvent::AddComponent(std::string_view componentType) {
  event_.variables.emplace_back("ComponentType", std::string(componentType));
  event_.variables.emplace_back("ComponentBitSet", std::string("x86"));
}

}  // namespace core::metrics
