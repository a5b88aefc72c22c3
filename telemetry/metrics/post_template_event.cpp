/*
 * Collects one JSON object per template document, with typeNamedId, function and version copied
 * from views. Then appends the lock mode name, the reusable flag and the array.
 */
#include "telemetry/metrics/post_template_event.h"

#include <utility>

namespace core::metrics {

void PostTemplateEvent::AddDocument(nlohmann::json& documents, std::string_view typeNamedId, std::string_view function,
                                    std::string_view version) {
  documents.push_back({{"TypeNamedId", std::string(typeNamedId)},
                       {"Function", std::string(function)},
                       {"Version", std::string(version)}});
}

// LockMode is stored as the text it arrives as, so an unnamed mode becomes an empty string rather
// than a number.
void PostTemplateEvent::AddTemplate(const std::string& lockMode, bool isReusable, nlohmann::json documents) {
  event_.variables.emplace_back("LockMode", lockMode);
  event_.variables.emplace_back("IsReusable", nlohmann::json(isReusable));
  event_.variables.emplace_back("Templates", std::move(documents));
}

}  // namespace core::metrics
