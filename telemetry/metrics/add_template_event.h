#pragma once

#include <string>
#include <string_view>

#include "telemetry/metrics/box_context_event.h"

namespace core::metrics {

// A document added to a template: adds the host's "TypeNamedId" (text) after
// the box's variables, as given, before anything checks it.
class AddTemplateEvent : public BoxContextEvent {
 public:
  template <typename Info>
  AddTemplateEvent(std::string_view category, std::string_view action, const Info& info, const std::string& typeNamedId)
      : BoxContextEvent(category, action, info) {
    AddType(typeNamedId);
  }

 private:
  void AddType(const std::string& typeNamedId);
};

}  // namespace core::metrics
