/*
 * Builds the patch event's variables. Each document becomes a JSON object of its four texts,
 * collected in order into an array. The action, input type, count and array are then appended in
 * that order.
 */
#include "telemetry/metrics/add_to_patch_event.h"

#include <nlohmann/json.hpp>

namespace core::metrics {

void AddToPatchEvent::AddRecord(std::string_view patchAction, std::string_view inputType,
                                const std::vector<Document>& documents) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& document : documents)
    list.push_back({{"Type", document.type},
                    {"Function", document.function},
                    {"Version", document.version},
                    {"OriginMessageType", document.originMessageType}});
  // Action is built as a JSON string value and InputType as plain std::string text. The count is
  // the vector's size, so repeats are counted.
  event_.variables.emplace_back("Action", nlohmann::json(std::string(patchAction)));
  event_.variables.emplace_back("InputType", std::string(inputType));
  event_.variables.emplace_back("DocumentsCount", nlohmann::json(documents.size()));
  event_.variables.emplace_back("Documents", std::move(list));
}

}  // namespace core::metrics
