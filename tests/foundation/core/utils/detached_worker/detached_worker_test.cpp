/*
 * Tests the detached-worker helpers. RunDetached runs work on another thread and hands its result,
 * or its exception with a fallback result, to a completion. StartDetached runs a bare body,
 * RunningDetached counts live workers, and WaitForDetached waits for them with a timeout. The
 * fixture owns an ATL DLL module so each test can watch its lock count, which the tests expect to
 * be one while a worker runs and zero once it is done. Tests meet workers through promises and
 * poll with ten-second deadlines, so a hang fails the test instead of blocking it.
 */
#include "foundation/core/utils/detached_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/atl/atlbase.h"

namespace {

using core::utils::RunDetached;
using core::utils::RunningDetached;
using core::utils::StartDetached;
using core::utils::WaitForDetached;
using namespace std::chrono_literals;

// An otherwise empty ATL DLL module; the tests read its lock count to see whether a worker still
// holds it.
class TestModule : public ATL::CAtlDllModuleT<TestModule> {};

// Records the module's lock count when the worker destroys what it captured.
struct Probe {
  explicit Probe(TestModule& module) : module(module) {}
  // The promise is set from the destructor, so the value is the lock count at the moment the last
  // reference to the probe goes away.
  ~Probe() { locksAtDestruction->set_value(module.GetLockCount()); }
  TestModule& module;
  // Held through a shared_ptr so the test can take the future before the probe itself moves into
  // the worker's capture.
  std::shared_ptr<std::promise<long>> locksAtDestruction = std::make_shared<std::promise<long>>();
};

class DetachedWorker : public ::testing::Test {
 protected:
  // True once every worker has released the module.
  bool Unlocked() {
    // Polls every millisecond for up to ten seconds, because the module is still locked while the
    // completion runs and is released only after it, with no signal the test could wait on.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (module.GetLockCount() != 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  // True once no worker is counted as running.
  static bool NoneRunning() {
    // Same polling as Unlocked; static because the running count is global rather than tied to the
    // fixture's module.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (RunningDetached() != 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  TestModule module;
};

TEST_F(DetachedWorker, DeliversTheResultOnItsOwnThreadWithTheModuleLockedUntilItsStateIsGone) {
  // Moved into the work lambda below so the worker holds the only reference, and the probe's
  // destructor reports when the worker drops its captures.
  auto probe = std::make_shared<Probe>(module);
  auto destroyed = probe->locksAtDestruction->get_future();
  struct Seen {
    std::string result;
    bool error = true;
    std::thread::id thread;
    long locks = 0;
  };
  std::promise<Seen> seen;
  RunDetached(
      [probe = std::move(probe), this] {
        // Reports the lock and running counts as seen from inside the work; the assertion expects
        // "1" and "1": this worker alone holds the module and is counted.
        return "found " + std::to_string(module.GetLockCount()) + ", running " + std::to_string(RunningDetached());
      },
      [&seen, this](const std::string& result, std::exception_ptr error) {
        // Records the completion's thread and lock count so the test can check that it ran off the
        // test thread while the module was still locked.
        seen.set_value({result, error != nullptr, std::this_thread::get_id(), module.GetLockCount()});
      },
      std::string("failed"));
  auto outcome = seen.get_future();
  ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
  const auto got = outcome.get();
  EXPECT_EQ(got.result, "found 1, running 1");
  EXPECT_FALSE(got.error);
  EXPECT_NE(got.thread, std::this_thread::get_id());
  EXPECT_EQ(got.locks, 1);
  ASSERT_EQ(destroyed.wait_for(10s), std::future_status::ready);
  // One means the captures were destroyed before the worker released the module, so the lambda's
  // state never outlives the lock.
  EXPECT_EQ(destroyed.get(), 1) << "the captures outlived the module lock";
  EXPECT_TRUE(Unlocked());
  EXPECT_TRUE(NoneRunning());
}

// Whatever throws, the completion runs exactly once and the worker ends
// cleanly (a throw escaping a thread would end the process).
TEST_F(DetachedWorker, CallsTheCompletionExactlyOnceWhateverThrows) {
  struct Case {
    const char* name;
    bool workThrows;
    bool completionThrows;
    std::string expectedResult;
  };
  // The expected result is the fallback whenever the work throws and the work's own value
  // otherwise, whether or not the completion throws.
  for (const auto& c : {Case{"work fails", true, false, "failed"}, Case{"completion throws", false, true, "done"},
                        Case{"both throw", true, true, "failed"}}) {
    SCOPED_TRACE(c.name);
    // Shared pointers rather than references, because the completion holds copies and could
    // outlive this iteration if an assertion returns early.
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto last = std::make_shared<std::promise<std::pair<std::string, std::string>>>();
    RunDetached(
        [c]() -> std::string {
          if (c.workThrows) throw std::runtime_error("work broke");
          return "done";
        },
        [c, calls, last](const std::string& result, std::exception_ptr error) {
          std::string message;
          if (error) {
            try {
              std::rethrow_exception(error);
            } catch (const std::exception& e) {
              message = e.what();
            }
          }
          // Only the first call sets the promise; a second set_value would throw future_error here
          // instead of showing up in the count.
          if (++*calls == 1) last->set_value({result, message});
          // Thrown after the promise is set, so the test still gets the outcome and can then check
          // that the worker survived the throw.
          if (c.completionThrows) throw std::runtime_error("completion broke");
        },
        std::string("failed"));
    auto outcome = last->get_future();
    ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
    const auto [result, message] = outcome.get();
    EXPECT_EQ(result, c.expectedResult);
    EXPECT_EQ(message, c.workThrows ? "work broke" : "");
    // Waiting for the module to be released first means the worker is finished, so the call count
    // checked next is final.
    ASSERT_TRUE(Unlocked());
    EXPECT_EQ(calls->load(), 1);
  }
}

TEST_F(DetachedWorker, ABodyThatThrowsEndsItsThreadQuietly) {
  std::promise<void> ran;
  StartDetached([&ran] {
    ran.set_value();
    // Not a std::exception; the test expects the thread to end without ending the process and the
    // module lock to be released.
    throw 42;
  });
  ASSERT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(Unlocked());
}

// The thread's own state outlives the body and the running count: a
// program that ends its process once the waiting is over must find it gone.
TEST_F(DetachedWorker, TheWaitEndsOnlyOnceEveryThreadHasEndedItsOwnStateToo) {
  // Static so the thread_local type below can reach it without a capture; it counts thread states
  // built and not yet destroyed.
  static std::atomic<int> threadStatesLeft{0};
  struct ThreadState {
    ThreadState() { ++threadStatesLeft; }
    ~ThreadState() {
      // The delay makes a wait that returns before thread exit finishes see a nonzero count.
      std::this_thread::sleep_for(100ms);
      --threadStatesLeft;
    }
  };
  for (int i = 0; i < 3; ++i)
    StartDetached([] {
      // thread_local, so it is destroyed during thread exit, after the body has returned.
      thread_local ThreadState state;
      (void)state;
    });
  EXPECT_TRUE(WaitForDetached(10s));
  EXPECT_EQ(RunningDetached(), 0);
  EXPECT_EQ(threadStatesLeft.load(), 0);
  EXPECT_TRUE(WaitForDetached(0ms)) << "nothing left to wait for";
}

TEST_F(DetachedWorker, TheWaitGivesUpOnAWorkerStillRunning) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The worker blocks on its own copy of the shared future until the test releases it.
  StartDetached([released] { released.wait(); });
  // The worker is still blocked, so the short wait must report failure.
  EXPECT_FALSE(WaitForDetached(20ms));
  release.set_value();
  EXPECT_TRUE(WaitForDetached(10s));
}

}  // namespace
