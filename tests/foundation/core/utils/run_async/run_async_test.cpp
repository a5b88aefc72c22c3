/*
 * Exercises RunAsync, which turns a callable into a std::future, together with WaitAll over a list
 * of futures. Many small tasks must all complete. Tasks that block on the futures of tasks they
 * queued must still finish. Return values and exceptions must reach the caller through get or
 * WaitAll.
 */
#include "foundation/core/utils/run_async.h"

#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <stdexcept>
#include <string>

#include "foundation/core/utils/wait_all.h"

namespace {

using core::utils::RunAsync;

TEST(RunAsync, ManyTasksAllRunAndWaitAllWaitsForThem) {
  std::atomic<int> done{0};
  std::list<std::future<void>> futures;
  // The counter is read only after WaitAll, so a count of 500 shows that every task ran before
  // WaitAll returned.
  for (int i = 0; i < 500; ++i) futures.push_back(RunAsync([&done] { ++done; }));
  core::utils::WaitAll(std::move(futures));
  EXPECT_EQ(500, done.load());
}

// Every level waits for the tasks it queued: a pool with a fixed number of
// threads runs out of them here and hangs.
int Tree(int depth) {
  // A leaf counts as one and each level triples, so Tree(4) returns 3*3*3*3 = 81.
  if (depth == 0) return 1;
  std::list<std::future<int>> children;
  for (int i = 0; i < 3; ++i) children.push_back(RunAsync([depth] { return Tree(depth - 1); }));
  int leaves = 0;
  for (auto& child : children) leaves += child.get();
  return leaves;
}

TEST(RunAsync, TasksThatWaitForTasksTheyQueuedDoNotDeadlock) {
  std::list<std::future<int>> roots;
  // Up to 4 + 4*(3+9+27) = 160 tasks can sit blocked in get at once while their leaves still need
  // threads to run.
  for (int i = 0; i < 4; ++i) roots.push_back(RunAsync([] { return Tree(4); }));
  for (auto& root : roots) EXPECT_EQ(81, root.get());
}

TEST(RunAsync, ResultsAndExceptionsTravelThroughTheFuture) {
  auto text = RunAsync([] { return std::string("done"); });
  auto failure = RunAsync([]() -> int { throw std::runtime_error("task failed"); });
  EXPECT_EQ("done", text.get());
  try {
    failure.get();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("task failed", e.what());
  }

  std::list<std::future<void>> futures;
  futures.push_back(RunAsync([] {}));
  futures.push_back(RunAsync([] { throw std::logic_error("only failure"); }));
  // When one of two tasks fails, WaitAll rethrows that logic_error itself rather than wrapping it.
  EXPECT_THROW(core::utils::WaitAll(std::move(futures)), std::logic_error);
}

}  // namespace
