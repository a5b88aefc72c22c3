#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "telemetry/metrics/box_context_event.h"

namespace core::metrics {

// A package about to be posted: after the box's variables, "ProxyBoxId"
// (whether one is set), "IsDraft", "IsLockedDraft", "StrictDraftValidation",
// "LockMode" (whether it is not None), "DelaySend" as JSON booleans, and
// "DocumentsToSend", one object per document with its type triple, its
// editing setting id and, when set, its workflow id.
//
// The message (a MessageToPost) lives in a layer above this one, so it is
// read through a template, as the context record is.
class PostMessageEvent : public BoxContextEvent {
 public:
  template <typename Info, typename Message>
  PostMessageEvent(std::string_view category, std::string_view action, const Info& info, const Message& message)
      : BoxContextEvent(category, action, info) {
    nlohmann::json documents = nlohmann::json::array();
    for (const auto& document : message.GetDocuments()) {
      if (!document) continue;
      const auto type = document->GetTypeTriple();
      AddDocument(documents, type.typeNamedId, type.function, type.version, document->GetEditingSettingId(),
                  document->GetWorkflowId());
    }
    AddMessage(!message.GetProxyBoxId().IsEmpty(), message.GetIsDraft(), message.GetLockDraft(),
               message.GetStrictDraftValidation(), message.GetLockMode() != 1, message.GetDelaySend(),
               std::move(documents));
  }

 private:
  static void AddDocument(nlohmann::json& documents, const std::string& typeNamedId, const std::string& function,
                          const std::string& version, std::string_view editingSettingId,
                          const std::optional<int>& workflowId);
  void AddMessage(bool proxyBoxId, bool isDraft, bool lockDraft, bool strictDraftValidation, bool lockMode,
                  bool delaySend, nlohmann::json documents);
};

}  // namespace core::metrics
