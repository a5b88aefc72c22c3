/*
 * Builds a nested JSON record. Each patch becomes an object with its direction, draft flag,
 * document count, and an array of its documents' workflow id and type triple. The task adds the
 * send time, the patch count and the patch list.
 */
#include "telemetry/metrics/send_patch_task_event.h"

#include <nlohmann/json.hpp>

namespace core::metrics {

void SendPatchTaskEvent::AddRecord(std::int64_t sendTimespan, const std::vector<Patch>& patches) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& patch : patches) {
    nlohmann::json documents = nlohmann::json::array();
    for (const auto& document : patch.documents)
      documents.push_back({{"WorkflowId", document.workflowId},
                           {"Type", document.type},
                           {"Function", document.function},
                           {"Version", document.version}});
    // DocumentsCount is the size of the patch's own vector. For example, patches of 2 and 0
    // documents give counts 2 and 0, with PatchCount 2.
    list.push_back({{"Direction", patch.direction},
                    {"IsDraft", patch.isDraft},
                    {"DocumentsCount", patch.documents.size()},
                    {"Documents", std::move(documents)}});
  }
  event_.variables.emplace_back("SendTimespan", nlohmann::json(sendTimespan));
  event_.variables.emplace_back("PatchCount", nlohmann::json(patches.size()));
  event_.variables.emplace_back("Patches", std::move(list));
}

}  // namespace core::metrics
