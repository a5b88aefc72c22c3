#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "telemetry/metrics/box_context_event.h"

namespace core::metrics {

// Documents handed to a patch task: after the box's variables, "Action" (a
// JSON text), "InputType" (text), "DocumentsCount" and "Documents", one
// object per document in the order given, repeats included.
class AddToPatchEvent : public BoxContextEvent {
 public:
  struct Document {
    std::string type;
    std::string function;
    std::string version;
    std::string originMessageType;  // the message type's name, "" without one
  };

  template <typename Info>
  AddToPatchEvent(std::string_view category, std::string_view action, const Info& info, std::string_view patchAction,
                  std::string_view inputType, const std::vector<Document>& documents)
      : BoxContextEvent(category, action, info) {
    AddRecord(patchAction, inputType, documents);
  }

 private:
  void AddRecord(std::string_view patchAction, std::string_view inputType, const std::vector<Document>& documents);
};

}  // namespace core::metrics
