// The queue in front of every chain: bounded, in order, one worker, flushes
// that wait for what was queued before them.

#include "telemetry/rozozir/sinks/async.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <future>
#include <thread>
#include <tuple>

#include "fixtures.h"
#include "support/jump_clock.h"
#include "telemetry/rozozir/sinks/unique_event_storage.h"
#include "telemetry/rozozir/sinks/validation.h"

namespace {

using namespace std::chrono_literals;
using rozozir::Event;
using rozozir::sinks::Async;
using rozozir_test::EventRecorder;
using rozozir_test::Filled;

// A chain whose end holds the worker inside its first send until released.
struct HeldChain {
  std::shared_ptr<EventRecorder::Record> record = std::make_shared<EventRecorder::Record>();
  std::promise<void> release;
  std::promise<void> entered;
  std::unique_ptr<Async> sink;

  HeldChain() {
    auto held = std::make_shared<std::atomic<bool>>(true);
    std::shared_future<void> released = release.get_future().share();
    record->on_send = [this, held, released] {
      if (held->exchange(false)) {
        entered.set_value();
        released.wait();
      }
    };
    sink = std::make_unique<Async>(1000, std::make_unique<EventRecorder>(record));
    std::future<void> in = entered.get_future();
    sink->send(Filled("Held", "0"));
    in.wait();  // the worker is inside the chain
  }
  std::vector<std::string> Actions() {
    std::lock_guard lock(record->mutex);
    std::vector<std::string> actions;
    for (const auto& event : record->events) actions.push_back(event.action);
    return actions;
  }
};

TEST(Async, TheThousandAndFirstWaitingEventIsDroppedAndAFlushWaitsForTheRest) {
  HeldChain chain;
  for (int i = 1; i <= 1001; ++i) chain.sink->send(Filled("E", std::to_string(i)));
  auto flushed = std::async(std::launch::async, [&] { chain.sink->flush(); });
  EXPECT_EQ(flushed.wait_for(50ms), std::future_status::timeout);
  chain.release.set_value();
  flushed.get();
  const auto actions = chain.Actions();
  ASSERT_EQ(actions.size(), 1001u);  // the held one and the thousand queued behind it
  EXPECT_EQ(actions.back(), "1000");
  EXPECT_EQ(chain.record->flushes, 1);
}

// Each flusher waits for what was queued before its own call, and flushes
// that find one waiting in the queue join it instead of piling up.
TEST(Async, FlushersShareTheWaitingFlush) {
  HeldChain chain;
  test_support::JumpClock clock;
  chain.sink->send(Filled("E", "1"));
  const auto first = chain.sink->start_flush();
  chain.sink->send(Filled("E", "2"));
  for (int i = 0; i < 100; ++i) {
    const auto start = clock.now();
    EXPECT_FALSE(chain.sink->start_flush()->wait_until(clock, start + 1s));
    EXPECT_EQ(clock.now(), start + 1s);  // waited until its deadline, and no longer
  }
  // Joined here, on this thread: a flusher started on another thread could
  // still be on its way to the queue when the worker is released.
  const auto second = chain.sink->start_flush();
  auto waited = std::async(std::launch::async, [&] { second->wait(); });
  EXPECT_EQ(waited.wait_for(20ms), std::future_status::timeout);
  chain.release.set_value();
  first->wait();
  waited.get();
  // The one waiting flush moved behind "2", so both flushers saw it handed on.
  EXPECT_EQ(chain.Actions(), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(chain.record->flushes, 1);
}

TEST(Async, EventsOfManyThreadsKeepTheirOrder) {
  auto record = std::make_shared<EventRecorder::Record>();
  Async sink(1000, std::make_unique<EventRecorder>(record));
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        sink.send(Filled(std::to_string(t), std::to_string(i)));
        if (i % 50 == 0) std::this_thread::yield();
      }
    });
  for (auto& sender : senders) sender.join();
  sink.flush();
  std::vector<int> next(4, 0);
  std::size_t total = 0;
  for (const auto& event : record->events) {
    const int t = std::stoi(event.category);
    EXPECT_EQ(std::stoi(event.action), next[t]) << "thread " << t;
    next[t] = std::stoi(event.action) + 1;
    ++total;
  }
  EXPECT_EQ(total, 800u);
}

TEST(Async, DestroyingARunningSinkHandsOnWhatIsQueued) {
  HeldChain chain;
  chain.sink->send(Filled("E", "1"));
  chain.sink->send(Filled("E", "2"));
  const auto flushed = chain.sink->start_flush();
  auto destroyed = std::async(std::launch::async, [&] { chain.sink.reset(); });
  EXPECT_EQ(destroyed.wait_for(20ms), std::future_status::timeout);
  chain.release.set_value();
  destroyed.get();
  EXPECT_TRUE(flushed->finished());
  EXPECT_EQ(chain.Actions(), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_TRUE(chain.record->destroyed);
}

// The queue, validation and storage of a topic, the storage passing its
// events on at three distinct ones; with `merge`, the queue merges at three too.
struct CountingChain {
  std::shared_ptr<EventRecorder::Record> record = std::make_shared<EventRecorder::Record>();
  Async sink;
  explicit CountingChain(std::size_t merge)
      : sink(1000,
             std::make_unique<rozozir::sinks::Validation>(
                 std::make_unique<rozozir::sinks::UniqueEventStorage>(std::make_unique<EventRecorder>(record), 3)),
             merge) {}

  // Each list handed on by the storage: (action, id, count) sorted, as the
  // storage's order is its own.
  using Entry = std::tuple<std::string, std::string, std::uint64_t>;
  std::vector<std::vector<Entry>> Batches() {
    std::lock_guard lock(record->mutex);
    std::vector<std::vector<Entry>> batches;
    std::size_t at = 0;
    for (const std::size_t size : record->lists) {
      std::vector<Entry> batch;
      for (std::size_t i = at; i < at + size; ++i) {
        const Event& event = record->events[i];
        EXPECT_EQ(event.variables.back().name, "Count");
        batch.emplace_back(event.action, event.id.to_string(false),
                           std::get<nlohmann::json>(event.variables.back().value).get<std::uint64_t>());
      }
      std::sort(batch.begin(), batch.end());
      batches.push_back(std::move(batch));
      at += size;
    }
    return batches;
  }
};

// Merging on the sending thread changes nothing the storage hands on: the same
// lists, the same first event of each kind, the same counts, around the
// storage's limit and flushes alike; events that fail validation never count.
TEST(Async, MergingSendersLeaveTheStoragesBatchesAsTheyWere) {
  const std::vector<std::string> cases = {
      "aab",          // fewer kinds than the limit: only the flush hands them on
      "aabac",        // the third kind fills the storage
      "aabacca",      // a kind repeated after the storage emptied starts anew
      "ab|ba|c",      // flushes between repeats
      "a a-ba-cd",    // invalid events ("-" and " ") between and before equal valid ones
      "abcabcabcdd",  // several fills in a row
      "aAbBaAbB|Aa",  // values of other kinds that hash alike
  };
  for (const std::string& sequence : cases) {
    CountingChain plain(0), merging(3);
    for (const char key : sequence) {
      if (key == '|') {
        plain.sink.flush();
        merging.sink.flush();
        continue;
      }
      // '-' makes an event of kind "a" that fails validation, ' ' one with a blank category.
      const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
      Event event = key == ' ' ? Filled(" ", "a") : Filled("Box", key == '-' ? "a" : std::string(1, lower));
      if (key == '-') event.clientInfo.clientName.clear();
      // A signed 1 and the text "1" hash as the unsigned 1: equal events
      // to the storage, though their values differ.
      if (key == 'A')
        event.variables.emplace_back("V", nlohmann::json(std::int64_t{1}));
      else if (key == 'B')
        event.variables.emplace_back("V", std::string("1"));
      else
        event.variables.emplace_back("V", nlohmann::json(std::uint64_t{1}));
      plain.sink.send(event);
      merging.sink.send(std::move(event));
    }
    plain.sink.flush();
    merging.sink.flush();
    EXPECT_EQ(merging.Batches(), plain.Batches()) << sequence;
    EXPECT_EQ(merging.record->flushes, plain.record->flushes) << sequence;
  }
}

// Repeats take no place in the queue: 5000 of them pass a queue of one.
TEST(Async, MergingSendersQueueRepeatsOnlyOnce) {
  auto record = std::make_shared<EventRecorder::Record>();
  Async merging(1, std::make_unique<rozozir::sinks::UniqueEventStorage>(std::make_unique<EventRecorder>(record), 1000),
                1000);
  const Event first = Filled("Box", "Id");
  for (int i = 0; i < 5000; ++i) merging.send(i == 0 ? first : Filled("Box", "Id"));
  EXPECT_TRUE(record->events.empty());  // nothing was queued yet
  merging.flush();
  std::lock_guard lock(record->mutex);
  ASSERT_EQ(record->events.size(), 1u);
  const Event& merged = record->events.back();
  EXPECT_EQ(merged.id, first.id);
  EXPECT_EQ(std::get<nlohmann::json>(merged.variables.back().value), 5000);
}

}  // namespace
