/*
 * Names the event by category and action, sets its trace id from the session GUID, and starts its
 * variables with ApiClientId alone.
 */
#include "telemetry/metrics/statistic_event.h"

namespace core::metrics {

StatisticEvent::StatisticEvent(std::string_view category, std::string_view action, std::string_view apiClientId,
                               const libsystem::Guid& traceGuid)
    : event_(std::string(category), std::string(action), std::string(), std::string()) {
  event_.traceId = traceGuid.to_string(false);
  // Clearing first makes ApiClientId the first variable; derived events append theirs after it.
  event_.variables.clear();
  event_.variables.emplace_back("ApiClientId", std::string(apiClientId));
}

}  // namespace core::metrics
