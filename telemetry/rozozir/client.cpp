#include "telemetry/rozozir/client.h"

namespace rozozir {

Client::Client(std::string sourceId) : sourceId_(std::move(sourceId)) {}

bool Client::attach_sink(Topic topic, std::unique_ptr<Sink> sink) {
  return sinks_.emplace(std::move(topic), std::move(sink)).second;
}

void Client::push(Topic topic, Event event) {
  if (!sourceId_.empty()) topic.sourceId = sourceId_;
  if (topic.sourceId.empty() || topic.topicKey.empty()) return;
  const auto found = sinks_.find(topic);
  if (found == sinks_.end()) return;
  found->second->send(std::move(event));
}

void Client::flush() {
  for (auto& entry : sinks_) entry.second->flush();
}

}  // namespace rozozir
