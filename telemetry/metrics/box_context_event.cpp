/*
 * Appends the box id as text, then the pilot and test flags as JSON booleans, in that order.
 */
#include "telemetry/metrics/box_context_event.h"

#include <nlohmann/json.hpp>

namespace core::metrics {

void BoxContextEvent::AddBox(const std::string& boxId, bool isPilot, bool isTest) {
  event_.variables.emplace_back("BoxId", boxId);
  event_.variables.emplace_back("IsPilot", nlohmann::json(isPilot));
  event_.variables.emplace_back("IsTest", nlohmann::json(isTest));
}

}  // namespace core::metrics
