// The process's metrics client before the collector's chains join it.

#include "telemetry/metrics/telemetry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "telemetry/metrics/error_event.h"

namespace {

// Records what reaches a chain.
class RecordingSink final : public rozozir::Sink {
 public:
  explicit RecordingSink(std::vector<std::string>* log) : log_(log) {}
  void send(std::vector<rozozir::Event> events) override {
    for (auto& event : events) send(std::move(event));
  }
  void send(rozozir::Event event) override { log_->push_back("send " + event.category + "." + event.action); }
  void flush() override { log_->push_back("flush"); }

 private:
  std::vector<std::string>* log_;
};

TEST(Telemetry, ErrorEventCarriesTheMessage) {
  const core::metrics::ErrorEvent error("PackageSendTask", "Send", "went wrong");
  const rozozir::Event& event = error.event();
  EXPECT_EQ(event.category, "PackageSendTask");
  EXPECT_EQ(event.action, "Send");
  EXPECT_TRUE(event.view.empty());
  EXPECT_TRUE(event.label.empty());
  EXPECT_TRUE(event.traceId.empty());
  ASSERT_EQ(event.variables.size(), 1u);
  EXPECT_EQ(event.variables[0].name, "ErrMessage");
  EXPECT_EQ(std::get<std::string>(event.variables[0].value), "went wrong");
  EXPECT_NE(event.id, libsystem::Guid());
}

TEST(Telemetry, ClientRoutesByTopicUnderItsSource) {
  std::vector<std::string> log;
  rozozir::Client client(libsystem::Version{}, {}, "1C_ZendraCom");
  EXPECT_TRUE(client.attach_sink({"1C_ZendraCom", "ZN_Logs"}, std::make_unique<RecordingSink>(&log)));
  EXPECT_FALSE(client.attach_sink({"1C_ZendraCom", "ZN_Logs"}, std::make_unique<RecordingSink>(&log)));

  client.push({"Other", "ZN_Logs"}, rozozir::Event("A", "B", "", ""));               // the client's source wins
  client.push({"1C_ZendraCom", "ZN_Statistics"}, rozozir::Event("C", "D", "", ""));  // no chain: dropped
  client.push({"1C_ZendraCom", ""}, rozozir::Event("E", "F", "", ""));               // invalid: dropped
  client.flush();
  EXPECT_EQ(log, (std::vector<std::string>{"send A.B", "flush"}));
}

// Counts what reaches it from any thread.
class CountingSink final : public rozozir::Sink {
 public:
  explicit CountingSink(std::atomic<int>* count) : count_(count) {}
  void send(std::vector<rozozir::Event> events) override { *count_ += static_cast<int>(events.size()); }
  void send(rozozir::Event) override { ++*count_; }
  void flush() override {}

 private:
  std::atomic<int>* count_;
};

TEST(Telemetry, ChainsAttachWhileOtherThreadsPushAndFlush) {
  constexpr int kTopics = 64;
  rozozir::Client client(libsystem::Version{}, {}, "1C_ZendraCom");
  std::vector<std::atomic<int>> counts(kTopics);
  std::atomic<bool> attaching{true};
  std::vector<std::thread> pushers;
  for (int t = 0; t < 4; ++t)
    pushers.emplace_back([&, t] {
      for (int i = t; attaching; ++i) {
        client.push({"", "topic" + std::to_string(i % kTopics)}, rozozir::Event("A", "B", "", ""));
        if (i % 16 == 0) client.flush();
      }
    });
  for (int i = 0; i < kTopics; ++i) {
    const rozozir::Topic topic{"1C_ZendraCom", "topic" + std::to_string(i)};
    EXPECT_TRUE(client.attach_sink(topic, std::make_unique<CountingSink>(&counts[i])));
    EXPECT_FALSE(client.attach_sink(topic, std::make_unique<CountingSink>(&counts[i])));
  }
  attaching = false;
  for (auto& pusher : pushers) pusher.join();

  // Every chain is in place and reached once the attaching is over.
  std::vector<int> before(kTopics);
  for (int i = 0; i < kTopics; ++i) before[i] = counts[i];
  for (int i = 0; i < kTopics; ++i) client.push({"", "topic" + std::to_string(i)}, rozozir::Event("A", "B", "", ""));
  for (int i = 0; i < kTopics; ++i) EXPECT_EQ(counts[i], before[i] + 1) << i;
}

TEST(Telemetry, OneClientForTheProcess) {
  std::vector<rozozir::Client*> seen(4, nullptr);
  std::vector<std::thread> threads;
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = &core::metrics::GetRozozirClient(); });
  for (auto& thread : threads) thread.join();
  for (auto* client : seen) EXPECT_EQ(client, seen[0]);
  // Until chains are attached, sending and flushing do nothing and never block.
  core::metrics::SendLogEvent(*seen[0], core::metrics::ErrorEvent("Box", "Name", "text").event());
  core::metrics::SendStatisticEvent(*seen[0], rozozir::Event("ZendraAPI", "GetVersion", "", ""));
  core::metrics::FlushAll(*seen[0]);
}

}  // namespace
