#include "telemetry/rozozir/client.h"

#include <mutex>

namespace rozozir {

Client::Client(std::string sourceId) : sourceId_(std::move(sourceId)) {}

bool Client::attach_sink(Topic topic, std::unique_ptr<Sink> sink) {
  {
    std::unique_lock lock(mutex_);
    if (sinks_.find(topic) == sinks_.end()) {
      sinks_.emplace(std::move(topic), std::move(sink));
      return true;
    }
  }
  // The refused chain is deleted outside the lock: its stages may wait for a worker.
  return false;
}

Sink* Client::find(const Topic& topic) const {
  std::shared_lock lock(mutex_);
  const auto found = sinks_.find(topic);
  return found == sinks_.end() ? nullptr : found->second.get();
}

void Client::push(Topic topic, Event event) {
  if (!sourceId_.empty()) topic.sourceId = sourceId_;
  if (topic.sourceId.empty() || topic.topicKey.empty()) return;
  // A chain is never removed, so it outlives the lock; sending under the lock
  // would hold up attach_sink for as long as the chain takes.
  if (Sink* sink = find(topic)) sink->send(std::move(event));
}

void Client::flush() {
  std::vector<Sink*> chains;
  {
    std::shared_lock lock(mutex_);
    chains.reserve(sinks_.size());
    for (auto& entry : sinks_) chains.push_back(entry.second.get());
  }
  for (Sink* sink : chains) sink->flush();
}

}  // namespace rozozir
