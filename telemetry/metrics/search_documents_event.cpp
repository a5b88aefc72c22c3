/*
 * Appends the filter's category as text and four search flags as JSON booleans, in the order of
 * the parameters.
 */
#include "telemetry/metrics/search_documents_event.h"

#include <nlohmann/json.hpp>

namespace core::metrics {

void SearchDocumentsEvent::AddSearch(const std::string& filterCategory, bool requireOneSDocumentId,
                                     bool excludeSubdepartments, bool top100, bool detectCustomPrintForms) {
  // The category goes in unchanged, even when empty.
  event_.variables.emplace_back("Category", filterCategory);
  event_.variables.emplace_back("RequireOneSDocumentId", nlohmann::json(requireOneSDocumentId));
  event_.variables.emplace_back("ExcludeSubdepartments", nlohmann::json(excludeSubdepartments));
  event_.variables.emplace_back("Top100", nlohmann::json(top100));
  event_.variables.emplace_back("DetectCustomPrintForm", nlohmann::json(detectCustomPrintForms));
}

}  // namespace core::metrics
