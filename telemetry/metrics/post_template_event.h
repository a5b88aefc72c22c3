#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "telemetry/metrics/box_context_event.h"

namespace core::metrics {

// A template about to be posted: after the box's variables, "LockMode" (the
// lock mode's name as text, "" for a value without one), "IsReusable" (JSON
// boolean) and "Templates", one object per document with its type triple as
// the host set it.
//
// The template (a TemplateToPost) lives in a layer above this one, so it is
// read through a template, as the context record is.
class PostTemplateEvent : public BoxContextEvent {
 public:
  template <typename Info, typename Template>
  PostTemplateEvent(std::string_view category, std::string_view action, const Info& info, const Template& templ)
      : BoxContextEvent(category, action, info) {
    nlohmann::json documents = nlohmann::json::array();
    for (const auto& document : templ.GetTemplates()) {
      if (!document) continue;
      AddDocument(documents, document->GetTypeNamedId(), document->GetFunction(), document->GetVersion());
    }
    AddTemplate(templ.GetLockModeName(), templ.IsReusable(), std::move(documents));
  }

 private:
  static void AddDocument(nlohmann::json& documents, std::string_view typeNamedId, std::string_view function,
                          std::string_view version);
  void AddTemplate(const std::string& lockMode, bool isReusable, nlohmann::json documents);
};

}  // namespace core::metrics
