#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "telemetry/metrics/box_context_event.h"

namespace core::metrics {

// The documents a reply task is made for: after the box's variables,
// "ReplyType" (the host's text as given), "DocumentsCount" and "Documents",
// one object per document in list order. The callers pass each document's
// texts, since this layer does not know the core document.
class CreateReplySendTask2Event : public BoxContextEvent {
 public:
  struct Document {
    std::string direction;  // the direction's name, "" without one
    std::string type;
    std::string function;
    std::string version;
  };

  template <typename Info>
  CreateReplySendTask2Event(std::string_view category, std::string_view action, const Info& info,
                            std::string_view replyType, const std::vector<Document>& documents)
      : BoxContextEvent(category, action, info) {
    AddRecord(replyType, documents);
  }

 private:
  void AddRecord(std::string_view replyType, const std::vector<Document>& documents);
};

}  // namespace core::metrics
