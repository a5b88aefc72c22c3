#pragma once

#include <string>
#include <string_view>

#include "telemetry/metrics/box_context_event.h"

namespace core::metrics {

// A document search of the search task: adds the filter's "Category" (text),
// then "RequireOneSDocumentId", "ExcludeSubdepartments", "Top100" and
// "DetectCustomPrintForm" (JSON booleans). The dates, counteragent and
// departments are not recorded.
//
// The filter (a GetDocumentsFilter) lives in a layer above this one and is
// read through a template, as the context record is.
class SearchDocumentsEvent : public BoxContextEvent {
 public:
  template <typename Info, typename Filter>
  SearchDocumentsEvent(std::string_view category, std::string_view action, const Info& info, const Filter& filter,
                       bool top100, bool detectCustomPrintForms, bool requireOneSDocumentId)
      : BoxContextEvent(category, action, info) {
    AddSearch(filter.Category, requireOneSDocumentId, filter.ExcludeSubdepartments, top100, detectCustomPrintForms);
  }

 private:
  void AddSearch(const std::string& filterCategory, bool requireOneSDocumentId, bool excludeSubdepartments,
                 bool top100, bool detectCustomPrintForms);
};

}  // namespace core::metrics
