/*
 * Builds the posting event's variables. The header's constructor collects one JSON object per
 * non-null document through AddDocument. AddMessage then appends the six flags as JSON booleans,
 * followed by that array.
 */
#include "telemetry/metrics/post_message_event.h"

#include <utility>

namespace core::metrics {

void PostMessageEvent::AddDocument(nlohmann::json& documents, const std::string& typeNamedId,
                                   const std::string& function, const std::string& version,
                                   std::string_view editingSettingId, const std::optional<int>& workflowId) {
  nlohmann::json document = {{"TypeNamedId", typeNamedId},
                             {"Function", function},
                             {"Version", version},
                             {"EditingSettingId", std::string(editingSettingId)}};
  // WorkflowId is written only when the optional holds a value. An empty optional gives an object
  // with just the four keys, so readers must treat WorkflowId as optional.
  if (workflowId) document["WorkflowId"] = *workflowId;
  documents.push_back(std::move(document));
}

// The array arrives by value and is moved into the last variable, so DocumentsToSend always comes
// after the six flags.
void PostMessageEvent::AddMessage(bool proxyBoxId, bool isDraft, bool lockDraft, bool strictDraftValidation,
                                  bool lockMode, bool delaySend, nlohmann::json documents) {
  event_.variables.emplace_back("ProxyBoxId", nlohmann::json(proxyBoxId));
  event_.variables.emplace_back("IsDraft", nlohmann::json(isDraft));
  event_.variables.emplace_back("IsLockedDraft", nlohmann::json(lockDraft));
  event_.variables.emplace_back("StrictDraftValidation", nlohmann::json(strictDraftValidation));
  event_.variables.emplace_back("LockMode", nlohmann::json(lockMode));
  event_.variables.emplace_back("DelaySend", nlohmann::json(delaySend));
  event_.variables.emplace_back("DocumentsToSend", std::move(documents));
}

}  // namespace core::metrics
