#pragma once

#include <string_view>

#include "telemetry/metrics/box_context_event.h"

namespace core::metrics {

// A document added to a package by its legacy type name: adds
// "LegacyDocumentType", the host's text as given (before any checking, so an
// add that then fails is counted with what the host asked for), after the
// box's variables.
class AddDocumentLegacyEvent : public BoxContextEvent {
 public:
  template <typename Info>
  AddDocumentLegacyEvent(std::string_view category, std::string_view action, const Info& info,
                         std::string_view legacyDocumentType)
      : BoxContextEvent(category, action, info) {
    AddType(legacyDocumentType);
  }

 private:
  void AddType(std::string_view legacyDocumentType);
};

}  // namespace core::metrics
