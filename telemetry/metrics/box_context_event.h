#pragma once

#include <string>
#include <string_view>

#include "telemetry/metrics/statistic_event.h"

namespace core::metrics {

// A call on an object that lives in a box: adds "BoxId" (text), "IsPilot" and
// "IsTest" (JSON booleans) after "ApiClientId".
//
// The context record (a BoxContextInfo: the authorized context's record plus
// its shared `Box`) lives in a layer above this one, so it is read through a
// template, as StatisticEvent reads it.
class BoxContextEvent : public StatisticEvent {
 public:
  template <typename Info>
  BoxContextEvent(std::string_view category, std::string_view action, const Info& info)
      : StatisticEvent(category, action, info) {
    AddBox(info.Box->GetBoxId().Text(), info.Box->IsPilot(), info.Box->IsTest());
  }

 private:
  void AddBox(const std::string& boxId, bool isPilot, bool isTest);
};

}  // namespace core::metrics
