#pragma once

#include <string_view>

#include "telemetry/metrics/box_context_event.h"

namespace core::metrics {

// A document added to a package by its type triple: adds "TypeNamedId",
// "Function" and "Version", the host's texts as given, after the box's
// variables.
class AddDocumentEvent : public BoxContextEvent {
 public:
  template <typename Info>
  AddDocumentEvent(std::string_view category, std::string_view action, const Info& info,
                   std::string_view typeNamedId, std::string_view function, std::string_view version)
      : BoxContextEvent(category, action, info) {
    AddTriple(typeNamedId, function, version);
  }

 private:
  void AddTriple(std::string_view typeNamedId, std::string_view function, std::string_view version);
};

}  // namespace core::metrics
