#pragma once

#include <string_view>

#include "telemetry/metrics/statistic_event.h"

namespace core::metrics {

// A call on the root object or on a connection: adds "ComponentType" and
// "ComponentBitSet" ("x86").
class ConnectionEvent : public StatisticEvent {
 public:
  template <typename Info>
  ConnectionEvent(std::string_view category, std::string_view action, const Info& info,
                  std::string_view componentType)
      : StatisticEvent(category, action, info) {
    AddComponent(componentType);
  }

 private:
  void AddComponent(std::string_view componentType);
};

}  // namespace core::metrics
