#pragma once

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "telemetry/rozozir/event.h"

namespace rozozir {

// Where an event goes: the sending application and the stream within it.
struct Topic {
  std::string sourceId;
  std::string topicKey;

  friend bool operator<(const Topic& a, const Topic& b) {
    return a.sourceId != b.sourceId ? a.sourceId < b.sourceId : a.topicKey < b.topicKey;
  }
  friend bool operator==(const Topic&, const Topic&) = default;
};

// A stage of a topic's chain; it owns the next stage.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void send(std::vector<Event> events) = 0;
  virtual void send(Event event) = 0;
  virtual void flush() = 0;
};

// The metrics client: routes each pushed event to its topic's chain. Chains
// are usually attached before the client is published, but attach_sink, push
// and flush may all run on any thread at once. An event for a topic without a
// chain is dropped; a chain is never removed while the client lives.
class Client {
 public:
  explicit Client(std::string sourceId);

  // Takes the sink; false (and the sink deleted) when the topic has one already.
  bool attach_sink(Topic topic, std::unique_ptr<Sink> sink);
  void push(Topic topic, Event event);
  // Flushes every chain in the order of their topics.
  void flush();

 private:
  Sink* find(const Topic& topic) const;

  std::string sourceId_;
  mutable std::shared_mutex mutex_;  // guards the map, not the chains
  std::map<Topic, std::unique_ptr<Sink>> sinks_;
};

}  // namespace rozozir
