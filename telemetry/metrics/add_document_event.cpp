/*
 * Appends the type triple as three text variables after the box's ones, copying each view into an
 * owned string.
 */
#include "telemetry/metrics/add_document_event.h"

#include <string>

namespace core::metrics {

void AddDocumentEvent::AddTriple(std::string_view typeNamedId, std::string_view function, std::string_view version) {
  event_.variables.emplace_back("TypeNamedId", std::string(typeNamedId));
  event_.variables.emplace_back("Function", std::string(function));
  event_.variables.emplace_back("Version", std::string(version));
}

}  // namespace core::metrics
