/*
 * Tests the keyed cache and its thread-safe wrapper. GetOrAdd keeps the first value stored under a
 * key, GetAll gives entries in insertion order, and FindPtr gives a stored value or nullptr.
 * KeyHash is checked against fixed FNV-1a values. Under the wrapper, concurrent adds of one key
 * settle on a single value, Replace swaps the whole contents, and Assign overwrites in place.
 * FindAndWait looks up a stored shared_future and blocks until it is ready.
 */
#include "foundation/core/utils/cache/cache.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace core::utils::cache;
using TextCache = Cache<std::string, std::shared_ptr<int>>;
using SharedTextCache = ThreadSafeCache<TextCache>;

TEST(Cache, TheFirstValueStoredUnderAKeyWinsAndOrderIsInsertionOrder) {
  TextCache cache;
  auto one = std::make_shared<int>(1);
  auto two = std::make_shared<int>(2);
  // GetOrAdd returns whatever is stored: the first call stores one, the second discards two and
  // still returns one.
  EXPECT_EQ(one, cache.GetOrAdd("a", one));
  EXPECT_EQ(one, cache.GetOrAdd("a", two));
  EXPECT_EQ(one, cache.GetOrAdd("b", one));  // same value, second key: a second entry
  // One entry per key, in the order the keys were first added, even when two entries hold the same
  // pointer.
  EXPECT_EQ((std::vector<std::shared_ptr<int>>{one, one}), cache.GetAll());
  EXPECT_EQ(one, FindPtr(cache, std::string_view("b")));
  EXPECT_EQ(nullptr, FindPtr(cache, std::string_view("c")));

  // Clear frees every key, so "a" can then take a different first value.
  cache.Clear();
  EXPECT_FALSE(cache.Find("a"));
  EXPECT_TRUE(cache.GetAll().empty());
  EXPECT_EQ(two, cache.GetOrAdd("a", two));
}

TEST(Cache, IntegerKeysHashTheirFourBytesLeastSignificantFirst) {
  // FNV-1a of the bytes 01 00 00 00, and of the text "abc".
  EXPECT_EQ(0xFB69B604u, static_cast<std::uint32_t>(KeyHash<std::int32_t>{}(1)));
  EXPECT_EQ(0x1A47E90Bu, static_cast<std::uint32_t>(KeyHash<std::string>{}("abc")));
  Cache<std::int32_t, std::shared_ptr<int>> cache;
  // Negative keys work like any other, and a key never added (0) gives nullptr.
  cache.GetOrAdd(-1, std::make_shared<int>(7));
  EXPECT_EQ(7, *FindPtr(cache, -1));
  EXPECT_EQ(nullptr, FindPtr(cache, 0));
}

TEST(ThreadSafeCache, ConcurrentAddsOfOneKeyAllGetTheFirstStoredValue) {
  SharedTextCache cache;
  std::vector<std::shared_ptr<int>> got(16);
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] { got[i] = cache.GetOrAdd("key", std::make_shared<int>(i)); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(1u, std::set<std::shared_ptr<int>>(got.begin(), got.end()).size());
  EXPECT_EQ(1u, cache.GetAll().size());
}

TEST(ThreadSafeCache, ReplacePutsAWholeNewCacheInPlace) {
  SharedTextCache cache;
  cache.GetOrAdd("old", std::make_shared<int>(1));
  TextCache replacement;
  replacement.GetOrAdd("new", std::make_shared<int>(2));
  // The replacement's entries take over wholesale; "old" is not merged in.
  cache.Replace(std::move(replacement));
  EXPECT_EQ(nullptr, FindPtr(cache, std::string_view("old")));
  EXPECT_EQ(2, *FindPtr(cache, std::string_view("new")));
  EXPECT_EQ(1u, cache.GetAll().size());
}

TEST(ThreadSafeCache, TryAddTellsWhetherItStoredAndAssignOverwritesInPlace) {
  SharedTextCache cache;
  auto one = std::make_shared<int>(1);
  auto two = std::make_shared<int>(2);
  auto three = std::make_shared<int>(3);
  EXPECT_TRUE(cache.TryAdd("a", one));
  EXPECT_FALSE(cache.TryAdd("a", two));
  EXPECT_EQ(one, FindPtr(cache, std::string_view("a")));
  EXPECT_TRUE(cache.TryAdd("b", two));

  // The overwritten entry keeps its place; an absent key is appended.
  cache.Assign("a", three);
  cache.Assign("c", one);
  EXPECT_EQ(three, FindPtr(cache, std::string_view("a")));
  EXPECT_EQ((std::vector<std::shared_ptr<int>>{three, two, one}), cache.GetAll());
}

using Futures = ThreadSafeCache<Cache<std::string, std::shared_future<std::shared_ptr<int>>>>;

TEST(FindAndWait, WaitsForTheStoredFetchAndGivesEveryWaiterItsValueOrItsException) {
  Futures cache;
  // An absent key gives nullptr without waiting.
  EXPECT_EQ(nullptr, FindAndWait(cache, std::string("absent")));

  std::promise<std::shared_ptr<int>> fetch;
  cache.GetOrAdd("ok", fetch.get_future().share());
  // The waiter may start before set_value and then blocks inside FindAndWait until the promise is
  // fulfilled.
  auto waiter = std::async(std::launch::async, [&] { return FindAndWait(cache, std::string("ok")); });
  fetch.set_value(std::make_shared<int>(5));
  EXPECT_EQ(5, *waiter.get());

  std::promise<std::shared_ptr<int>> failing;
  failing.set_exception(std::make_exception_ptr(std::runtime_error("fetch failed")));
  cache.GetOrAdd("failed", failing.get_future().share());
  // Run twice, since a shared_future rethrows its stored exception to every waiter.
  for (int waiter = 0; waiter < 2; ++waiter) {
    try {
      FindAndWait(cache, std::string("failed"));
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ("fetch failed", e.what());
    }
  }

  // A default-constructed future has no shared state, so waiting on it throws future_error with
  // no_state.
  cache.GetOrAdd("no state", std::shared_future<std::shared_ptr<int>>());
  try {
    FindAndWait(cache, std::string("no state"));
    FAIL() << "no exception";
  } catch (const std::future_error& e) {
    EXPECT_EQ(std::future_errc::no_state, e.code());
  }
}

}  // namespace
