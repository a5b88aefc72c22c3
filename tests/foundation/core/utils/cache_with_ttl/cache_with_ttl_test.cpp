// The bounded cache with lifetimes, aged by a clock that never waits.

#include "foundation/core/utils/cache/cache_with_ttl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>

#include "support/jump_clock.h"

namespace {

using namespace std::chrono_literals;
using Cache = core::utils::cache::CacheWithTTL<std::string, int>;

// A cache of three entries living ten seconds; "a", "b", "c" are put one
// second apart, so "a" is the least recently used.
class CacheWithTTLTest : public ::testing::Test {
 protected:
  CacheWithTTLTest() {
    for (const char* key : {"a", "b", "c"}) {
      cache.Put(key, key[0]);
      clock.sleep_for(1s);
    }
  }

  // Which of the keys are present; looking refreshes them, so it comes last.
  std::string Present(std::initializer_list<const char*> keys) {
    std::string present;
    for (const char* key : keys)
      if (cache.Find(key)) present += key;
    return present;
  }

  test_support::JumpClock clock;
  Cache cache{3, 10s, clock};
};

TEST_F(CacheWithTTLTest, FindsCopiesAndMissesUnknownKeys) {
  EXPECT_EQ(cache.Find("b"), 'b');
  EXPECT_EQ(cache.Find("B"), std::nullopt);
  EXPECT_EQ(cache.Find("d"), std::nullopt);
}

TEST_F(CacheWithTTLTest, AFullCacheWithoutExpiredEntriesDropsTheLeastRecentlyUsed) {
  ASSERT_TRUE(cache.Find("a"));  // now "b" is the oldest use
  clock.sleep_for(1s);
  cache.Put("d", 'd');
  EXPECT_EQ(Present({"a", "b", "c", "d"}), "acd");
}

TEST_F(CacheWithTTLTest, AFullCacheDropsEveryExpiredEntryAndNothingElse) {
  clock.sleep_for(9s);  // "a" and "b" are past ten seconds; "c", the oldest left, is at exactly ten
  cache.Put("d", 'd');
  EXPECT_EQ(Present({"a", "b", "c", "d"}), "cd");
}

TEST_F(CacheWithTTLTest, AnExpiredEntryIsFoundWhileTheCacheHasRoomAndTheHitMakesItYoung) {
  Cache roomy{4, 10s, clock};
  roomy.Put("old", 1);
  roomy.Put("x", 2);
  clock.sleep_for(60s);
  EXPECT_EQ(roomy.Find("old"), 1);
  roomy.Put("y", 3);
  roomy.Put("z", 4);
  roomy.Put("w", 5);  // full: only "x" has expired
  std::string present;
  for (const char* key : {"old", "x", "y", "z", "w"})
    if (roomy.Find(key)) present += key;
  EXPECT_EQ(present, "oldyzw");
}

TEST_F(CacheWithTTLTest, ReplacingAValueOnAFullCacheDropsNothing) {
  clock.sleep_for(20s);  // every entry has expired
  cache.Put("a", 'A');
  EXPECT_EQ(cache.Find("a"), 'A');
  EXPECT_EQ(Present({"b", "c"}), "bc");
}

}  // namespace
