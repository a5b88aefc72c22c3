/*
 * Appends the legacy type as one text variable, copied from the caller's view into an owned
 * string.
 */
#include "telemetry/metrics/add_document_legacy_event.h"

#include <string>

namespace core::metrics {

void AddDocumentLegacyEvent::AddType(std::string_view legacyDocumentType) {
  event_.variables.emplace_back("LegacyDocumentType", std::string(legacyDocumentType));
}

}  // namespace core::metrics
