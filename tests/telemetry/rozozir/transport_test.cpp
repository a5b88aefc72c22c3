// Batches by bytes, and the collector's side of a whole chain: the test
// service answers as each test scripts it.

#include "telemetry/rozozir/sinks/transport_buffer.h"

#include <gtest/gtest.h>

#include <future>

#include "fixtures.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "support/collector.h"
#include "support/jump_clock.h"
#include "telemetry/rozozir/client.h"
#include "telemetry/rozozir/sinks/async.h"
#include "telemetry/rozozir/sinks/serialize.h"
#include "telemetry/rozozir/sinks/unique_event_storage.h"
#include "telemetry/rozozir/sinks/validation.h"
#include "telemetry/rozozir/sinks/win_http.h"

namespace {

using namespace std::chrono_literals;
using core::utils::http_transport::HttpSettings;
using core::utils::http_transport::UpdatableHttpClient;
using rozozir::Event;
using rozozir_test::Filled;
using rozozir_test::Log;
using rozozir_test::TextRecorder;
using test_support::Collector;
using test_support::Reply;

// A 524288-byte buffer in front of a text recorder; Batches gives the byte size of each text in
// each list passed on.
struct Buffer {
  std::shared_ptr<TextRecorder::Record> record = std::make_shared<TextRecorder::Record>();
  rozozir::sinks::TransportBuffer stage{524288, std::make_unique<TextRecorder>(record)};

  std::vector<std::vector<std::size_t>> Batches() const {
    std::vector<std::vector<std::size_t>> sizes;
    for (const auto& list : record->lists) {
      sizes.emplace_back();
      for (const auto& text : list) sizes.back().push_back(text.size());
    }
    return sizes;
  }
};

using Sizes = std::vector<std::vector<std::size_t>>;

// Two 300000-byte texts go as two lists, since together they exceed 524288; two of 262144 sum to
// exactly 524288 and fit; 262144 + 262145 is one byte over.
TEST(TransportBuffer, BatchesUpToTheBudget) {
  struct Case {
    std::vector<std::size_t> texts;
    Sizes batches;  // after a flush
  } cases[] = {
      {{300000, 300000}, {{300000}, {300000}}},
      {{262144, 262144}, {{262144, 262144}}},  // exactly 524288 together
      {{262144, 262145}, {{262144}, {262145}}},
      {{524288, 524287, 1}, {{524287, 1}}},  // the first is too big alone
      {{}, {}},
  };
  // A lone text of exactly 524288 bytes is skipped, yet a list of 524287 + 1 bytes is sent, so a
  // single text must be below the budget while a list may reach it exactly.
  for (const Case& c : cases) {
    Log log;
    Buffer buffer;
    for (std::size_t size : c.texts) buffer.stage.send(std::string(size, 'x'));
    buffer.stage.flush();
    EXPECT_EQ(buffer.Batches(), c.batches);
    // The flush is passed on once in every case, including the one with no texts and no lists.
    EXPECT_EQ(buffer.record->flushes, 1);
    const bool too_big = !c.texts.empty() && c.texts[0] == 524288;
    EXPECT_EQ(log.messages("rozozir::sinks::TransportBuffer::send"),
              too_big ? std::vector<std::string>{"skipped too big event. size: 524288"} : std::vector<std::string>{});
  }
}

// After the 300000-byte batch is lost, the held byte count must start again at zero, or the
// 524287-byte text would not fit.
TEST(TransportBuffer, ALostBatchStartsTheCountAgain) {
  Log log(liblog::kError);
  Buffer buffer;
  buffer.stage.send(std::string(300000, 'a'));
  buffer.record->on_send = [] { throw std::runtime_error("refused"); };
  buffer.stage.flush();
  buffer.record->on_send = nullptr;
  buffer.stage.send(std::string(524287, 'b'));  // fits only in an empty buffer
  buffer.stage.flush();
  EXPECT_EQ(buffer.Batches(), (Sizes{{524287}}));
  // send_buffer logs the text of the exception thrown by the failed send.
  EXPECT_EQ(log.messages("rozozir::sinks::TransportBuffer::send_buffer"), (std::vector<std::string>{"refused"}));
}

// The chain of one topic, as the component builds it, posting to `base`.
std::unique_ptr<rozozir::Sink> Chain(const std::string& base, const std::string& key,
                                     std::shared_ptr<HttpSettings> settings = std::make_shared<HttpSettings>()) {
  // Events enter at the outermost stage and pass inwards: an async queue of 1000, validation,
  // merging at 1000 distinct events, writing to JSON, a 524288-byte buffer, and finally the POST
  // for the collector's source and the given key.
  auto http = std::make_shared<UpdatableHttpClient>(std::move(settings));
  auto transport = std::make_unique<rozozir::sinks::WinHttp>(http, base, rozozir::Topic{Collector::kSource, key});
  auto buffer = std::make_unique<rozozir::sinks::TransportBuffer>(524288, std::move(transport));
  auto serialize = std::make_unique<rozozir::sinks::Serialize>(std::move(buffer));
  auto storage = std::make_unique<rozozir::sinks::UniqueEventStorage>(std::move(serialize), 1000);
  auto validation = std::make_unique<rozozir::sinks::Validation>(std::move(storage));
  return std::make_unique<rozozir::sinks::Async>(1000, std::move(validation));
}

// Parses a batch as a JSON array and returns its categories sorted, so the order of events within
// a batch does not matter.
std::vector<std::string> Categories(const std::string& batch) {
  std::vector<std::string> found;
  for (const auto& event : nlohmann::json::parse(batch)) found.push_back(event["path"]["category"]);
  std::sort(found.begin(), found.end());
  return found;
}

TEST(Collector, OneBatchIsOnePostOfAJsonArray) {
  Collector collector;
  auto http = std::make_shared<UpdatableHttpClient>(core::utils::http_transport::GlobalHttpSettings());
  rozozir::sinks::TransportBuffer buffer(
      524288, std::make_unique<rozozir::sinks::WinHttp>(http, collector.base_url(),
                                                        rozozir::Topic{"1C_ZendraCom", "ZN_Statistics"}));
  buffer.flush();  // nothing held: no request
  EXPECT_EQ(collector.service().request_count(), 0u);
  for (const char* text : {"a", "b", "c"}) buffer.send(std::string(text));
  buffer.flush();

  const auto posts = collector.Posts("ZN_Statistics");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].target, "/rozozir-pipe/v1/sources/1C_ZendraCom/topics/ZN_Statistics/events");
  // The body is the held texts joined by commas inside brackets, exactly as they were given; they
  // are not checked as JSON.
  EXPECT_EQ(posts[0].body, "[a,b,c]");
  // The request carries no Authorization or Content-Type header.
  EXPECT_FALSE(posts[0].Header("Authorization"));
  EXPECT_FALSE(posts[0].Header("Content-Type"));
}

TEST(Collector, AClientsEventsArriveMergedThroughTheWholeChain) {
  Collector collector;
  rozozir::Client client(libsystem::Version{5, 52, 4, 991}, {}, "1C_ZendraCom");
  client.attach_sink({"1C_ZendraCom", "ZN_Statistics"}, Chain(collector.base_url(), "ZN_Statistics"));
  // The client replaces the empty source with its own, and the five equal Box events merge into
  // one.
  for (int i = 0; i < 5; ++i) client.push({"", "ZN_Statistics"}, Event("Box", "Name", "", ""));
  client.push({"", "ZN_Statistics"}, Event("Document", "Save", "", ""));
  // A deadline flush returns true when the chain has drained before the deadline.
  EXPECT_TRUE(client.flush(core::utils::SteadyClock().now() + 60s));

  const auto batches = collector.Batches("ZN_Statistics");
  ASSERT_EQ(batches.size(), 1u);
  for (const auto& event : nlohmann::json::parse(batches[0])) {
    // Count is 5 for the merged Box event and 1 for Document; each event also carries the client's
    // app version and instance id.
    EXPECT_EQ(event["variables"]["Count"]["value"], event["path"]["category"] == "Box" ? 5 : 1);
    EXPECT_EQ(event["appContext"]["appVersion"], "5.52.4+991");
    EXPECT_EQ(event["clientInstanceId"], client.clientInstanceId().to_string(false));
  }
  EXPECT_EQ(Categories(batches[0]), (std::vector<std::string>{"Box", "Document"}));
}

// Whatever happens to one batch, the topic goes on with the next.
TEST(Collector, AFailedBatchIsLostAloneAndNotRetried) {
  struct Case {
    const char* name;
    Reply failure;
  } cases[] = {
      {"status 500", Reply::With(500)},
      {"dropped connection", Reply::Dropped()},
      {"dropped on arrival", Reply::DroppedOnArrival()},
  };
  for (const Case& c : cases) {
    Log log(liblog::kError);
    Collector collector;
    // The first request fails in the case's way, and the next one gets 200.
    collector.Answer("ZN_Logs", {c.failure, Reply::With(200)});
    auto chain = Chain(collector.base_url(), "ZN_Logs");
    chain->send(Filled("First", "Send"));
    chain->flush();
    chain->send(Filled("Second", "Send"));
    chain->send(Filled("Third", "Send"));
    chain->flush();
    chain->flush();  // nothing left: no request

    const auto batches = collector.Batches("ZN_Logs");
    // The collector records the failed request's body too, so there are two batches: First, then
    // Second and Third together, with no third request for a retry.
    ASSERT_EQ(batches.size(), 2u) << c.name;
    EXPECT_EQ(Categories(batches[1]), (std::vector<std::string>{"Second", "Third"})) << c.name;
    // One error line for the one lost batch.
    EXPECT_EQ(log.messages("rozozir::sinks::TransportBuffer::send_buffer").size(), 1u) << c.name;
  }
}

TEST(Collector, ARefusedConnectionLosesOneBatch) {
  Log log(liblog::kError);
  Collector collector;
  test_support::RefusedPort refused;
  // Through a proxy that is not there, then straight to the collector.
  auto settings = std::make_shared<HttpSettings>();
  // The settings send the request through a proxy at a port that refuses connections, so the first
  // batch never reaches the collector.
  settings->SetProxyAccessType(3);
  const std::string port = std::to_string(refused.port());
  settings->SetProxy(u"127.0.0.1:" + std::u16string(port.begin(), port.end()));
  auto chain = Chain(collector.base_url(), "ZN_Logs", settings);
  chain->send(Filled("First", "Send"));
  chain->flush();
  EXPECT_EQ(collector.service().request_count(), 0u);
  HttpSettings direct;
  direct.SetProxyAccessType(1);
  // The settings object the chain's HTTP client was built with is updated in place, so the same
  // chain's next batch goes straight to the collector.
  settings->Update(direct);
  chain->send(Filled("Second", "Send"));
  chain->flush();

  const auto batches = collector.Batches("ZN_Logs");
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(Categories(batches[0]), (std::vector<std::string>{"Second"}));
  // One error line, for the batch lost to the refused connection.
  EXPECT_EQ(log.messages("rozozir::sinks::TransportBuffer::send_buffer").size(), 1u);
}

// A collector that never answers holds the worker; deadline flushes return
// at their deadline, and however many there are, one waits in the queue.
TEST(Collector, FlushesWithADeadlineOutlastNoCollector) {
  Collector collector;
  test_support::Gate never;
  // The first request is held until the gate opens, and the one after it gets 200 at once.
  collector.Answer("ZN_Statistics", {Reply::With(200).Until(never), Reply::With(200)});
  rozozir::Client client(libsystem::Version{5, 52, 4, 991}, {}, "1C_ZendraCom");
  client.attach_sink({"1C_ZendraCom", "ZN_Statistics"}, Chain(collector.base_url(), "ZN_Statistics"));
  client.attach_sink({"1C_ZendraCom", "ZN_Health"}, Chain(collector.base_url(), "ZN_Health"));
  // Deadline waits run on this clock; clock.now() landing exactly on the deadline shows that the
  // wait jumped there instead of sleeping.
  test_support::JumpClock clock;

  client.push({"", "ZN_Statistics"}, Event("Held", "Send", "", ""));
  const auto real_start = std::chrono::steady_clock::now();
  const auto start = clock.now();
  // false: the held post keeps the chain from draining before the deadline.
  EXPECT_FALSE(client.flush(start + 1s, clock));
  EXPECT_EQ(clock.now(), start + 1s);
  // The held request must have reached the collector before more events are queued behind it.
  ASSERT_TRUE(collector.service().WaitForRequests(1));

  for (int i = 0; i < 100; ++i) {
    client.push({"", "ZN_Statistics"}, Event("Later" + std::to_string(i), "Send", "", ""));
    const auto before = clock.now();
    EXPECT_FALSE(client.flush(before + 1s, clock));
    EXPECT_EQ(clock.now(), before + 1s);
  }
  // Waiting out each deadline for real would take over 100 s.
  EXPECT_LT(std::chrono::steady_clock::now() - real_start, 60s);
  never.Open();
  // A flush with no deadline waits until everything queued has been posted.
  client.flush();

  // The held batch, then every later event in one batch behind the one flush.
  const auto batches = collector.Batches("ZN_Statistics");
  ASSERT_EQ(batches.size(), 2u);
  // All 100 later events, each with its own category and so none merged, come in the second batch.
  EXPECT_EQ(nlohmann::json::parse(batches[1]).size(), 100u);
  // Nothing was ever pushed to this topic, so its chain posts nothing.
  EXPECT_TRUE(collector.Batches("ZN_Health").empty());
}

// The worker held inside a slow POST: a thousand events wait, the next is
// dropped, and a flush returns once the thousand have been posted.
TEST(Collector, AFullQueueDropsAndAFlushWaitsForThePost) {
  Collector collector;
  test_support::Gate gate;
  collector.Answer("ZN_Statistics", {Reply::With(200).Until(gate), Reply::With(200)});
  auto chain = Chain(collector.base_url(), "ZN_Statistics");
  chain->send(Filled("Held", "Send"));
  // Starts a flush without waiting for it; the post of Held then holds the worker at the gate.
  chain->start_flush();
  ASSERT_TRUE(collector.service().WaitForRequests(1));
  // 1001 events into a queue of 1000 while the worker is held, so the last one, E1000, is dropped.
  for (int i = 0; i < 1001; ++i) chain->send(Filled("E" + std::to_string(i), "Send"));
  auto flushed = std::async(std::launch::async, [&] { chain->flush(); });
  // After 50 ms the flush is still waiting, because the worker is still held inside the post.
  EXPECT_EQ(flushed.wait_for(50ms), std::future_status::timeout);
  gate.Open();
  flushed.get();

  std::set<std::string> posted;
  const auto batches = collector.Batches("ZN_Statistics");
  // Batch 0 is the held event, so only the later batches are gathered.
  for (std::size_t i = 1; i < batches.size(); ++i)
    for (const auto& category : Categories(batches[i])) posted.insert(category);
  EXPECT_EQ(posted.size(), 1000u);
  EXPECT_FALSE(posted.count("E1000"));
}

}  // namespace
