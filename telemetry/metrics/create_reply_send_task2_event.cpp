/*
 * Turns each document into a JSON object of direction, type, function and version, in list order.
 * It then appends the reply type, the document count and that array.
 */
#include "telemetry/metrics/create_reply_send_task2_event.h"

#include <nlohmann/json.hpp>

namespace core::metrics {

void CreateReplySendTask2Event::AddRecord(std::string_view replyType, const std::vector<Document>& documents) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& document : documents)
    list.push_back({{"Direction", document.direction},
                    {"Type", document.type},
                    {"Function", document.function},
                    {"Version", document.version}});
  event_.variables.emplace_back("ReplyType", std::string(replyType));
  // An empty list gives DocumentsCount 0 and an empty Documents array.
  event_.variables.emplace_back("DocumentsCount", nlohmann::json(documents.size()));
  event_.variables.emplace_back("Documents", std::move(list));
}

}  // namespace core::metrics
