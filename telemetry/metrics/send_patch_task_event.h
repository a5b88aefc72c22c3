#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "telemetry/metrics/box_context_event.h"

namespace core::metrics {

// A patch task that was sent: after the box's variables, "SendTimespan"
// (whole milliseconds), "PatchCount" and "Patches", one object per patch in
// the task's order, each with the direction and draft flag of its first
// item's document and one object per item's document.
class SendPatchTaskEvent : public BoxContextEvent {
 public:
  struct Document {
    std::int32_t workflowId = 0;
    std::string type;
    std::string function;
    std::string version;
  };
  struct Patch {
    std::string direction;  // "" for a patch without items
    bool isDraft = false;   // false for a patch without items
    std::vector<Document> documents;
  };

  template <typename Info>
  SendPatchTaskEvent(std::string_view category, std::string_view action, const Info& info,
                     std::int64_t sendTimespan, const std::vector<Patch>& patches)
      : BoxContextEvent(category, action, info) {
    AddRecord(sendTimespan, patches);
  }

 private:
  void AddRecord(std::int64_t sendTimespan, const std::vector<Patch>& patches);
};

}  // namespace core::metrics
