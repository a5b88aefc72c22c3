#pragma once

// The last stage of a test's chain: keeps every event that reaches it. And
// the recording of one topic of the process's metrics client, for tests of
// what the system reports there.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "telemetry/metrics/telemetry.h"
#include "telemetry/rozozir/sink.h"

namespace metrics_test {

class RecordingSink final : public rozozir::Sink {
 public:
  explicit RecordingSink(std::vector<rozozir::Event>* events) : events_(events) {}
  void send(std::vector<rozozir::Event> events) override {
    for (auto& event : events) send(std::move(event));
  }
  void send(rozozir::Event event) override { events_->push_back(std::move(event)); }
  void flush() override {}

 private:
  std::vector<rozozir::Event>* events_;
};

// Every event that reaches a topic of the process's client while the object
// lives. The client keeps a topic's chain for as long as the process lives, so
// the first recording of a topic attaches a chain that hands each event to
// the recording of the moment and drops it when there is none; a later test
// in the same process records through the same chain. One recording of a
// topic at a time. The topic must have no chain of the system's own (no
// collector named).
class TopicRecording {
 public:
  explicit TopicRecording(std::string topicKey = "ZN_Statistics") : slot_(SlotOf(std::move(topicKey))) {
    std::lock_guard lock(slot_->mutex);
    EXPECT_EQ(slot_->current, nullptr) << "two recordings of one topic at once";
    slot_->current = &events_;
  }
  TopicRecording(const TopicRecording&) = delete;
  TopicRecording& operator=(const TopicRecording&) = delete;
  ~TopicRecording() {
    std::lock_guard lock(slot_->mutex);
    if (slot_->current == &events_) slot_->current = nullptr;
  }

  // Flushes the client, then takes what arrived so far.
  std::vector<rozozir::Event> Take() {
    core::metrics::FlushAll(core::metrics::GetRozozirClient());
    std::lock_guard lock(slot_->mutex);
    return std::exchange(events_, {});
  }

 private:
  struct Slot {
    std::mutex mutex;
    std::vector<rozozir::Event>* current = nullptr;
  };

  class Forwarder final : public rozozir::Sink {
   public:
    explicit Forwarder(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
    void send(std::vector<rozozir::Event> events) override {
      for (auto& event : events) send(std::move(event));
    }
    void send(rozozir::Event event) override {
      std::lock_guard lock(slot_->mutex);
      if (slot_->current) slot_->current->push_back(std::move(event));
    }
    void flush() override {}

   private:
    std::shared_ptr<Slot> slot_;
  };

  static std::shared_ptr<Slot> SlotOf(std::string topicKey) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Slot>> slots;
    std::lock_guard lock(mutex);
    std::shared_ptr<Slot>& slot = slots[topicKey];
    if (!slot) {
      slot = std::make_shared<Slot>();
      EXPECT_TRUE(core::metrics::GetRozozirClient().attach_sink(core::metrics::MakeTopic(topicKey),
                                                                std::make_unique<Forwarder>(slot)))
          << "the topic " << topicKey << " has a chain already";
    }
    return slot;
  }

  std::shared_ptr<Slot> slot_;
  std::vector<rozozir::Event> events_;  // guarded by the slot's mutex
};

}  // namespace metrics_test
