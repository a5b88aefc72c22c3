/*
 * Builds an event named by category and action whose variables are cleared first, so they hold
 * only the ErrMessage text.
 */
#include "telemetry/metrics/error_event.h"

namespace core::metrics {

ErrorEvent::ErrorEvent(std::string category, std::string action, std::string message)
    : event_(std::move(category), std::move(action), std::string(), std::string()) {
  event_.variables.clear();
  event_.variables.emplace_back("ErrMessage", std::move(message));
}

}  // namespace core::metrics
