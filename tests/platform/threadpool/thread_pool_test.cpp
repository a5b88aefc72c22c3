#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

#include "platform/threadpoolapi.h"
#include "platform/win_error.h"

namespace {

void WINAPI Nothing(PTP_CALLBACK_INSTANCE, PVOID) {}

TEST(ThreadPool, RefusesOtherEnvironmentsAndNullCallbacks) {
  SetLastError(0);
  EXPECT_EQ(FALSE, TrySubmitThreadpoolCallback(nullptr, nullptr, nullptr));
  EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
  int environment = 0;
  EXPECT_EQ(FALSE, TrySubmitThreadpoolCallback(&Nothing, nullptr,
                                               reinterpret_cast<PTP_CALLBACK_ENVIRON>(&environment)));
  EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
}

// Each callback blocks until all of them have started: only a pool that
// starts a thread for every callback queued while all are busy gets there.
struct Rendezvous {
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  int finished = 0;
  int expected = 0;
  // Kernel ids: a std::thread::id of a thread that ended is soon given to
  // the next one, so a pool that ends its threads could pass for one that
  // keeps them.
  std::set<pid_t> threads;
};

void WINAPI MeetAll(PTP_CALLBACK_INSTANCE, PVOID context) {
  auto& r = *static_cast<Rendezvous*>(context);
  std::unique_lock lock(r.mutex);
  r.threads.insert(::gettid());
  ++r.started;
  r.changed.notify_all();
  r.changed.wait(lock, [&] { return r.started >= r.expected; });
  ++r.finished;
  r.changed.notify_all();
}

void WINAPI Record(PTP_CALLBACK_INSTANCE, PVOID context) {
  auto& r = *static_cast<Rendezvous*>(context);
  std::lock_guard lock(r.mutex);
  r.threads.insert(::gettid());
  ++r.finished;
  r.changed.notify_all();
}

TEST(ThreadPool, GrowsWhileEveryThreadIsBusyAndReusesThreadsAfterwards) {
  Rendezvous busy;
  busy.expected = 16;
  for (int i = 0; i < busy.expected; ++i) ASSERT_EQ(TRUE, TrySubmitThreadpoolCallback(&MeetAll, &busy, nullptr));
  {
    std::unique_lock lock(busy.mutex);
    busy.changed.wait(lock, [&] { return busy.finished == busy.expected; });
  }
  EXPECT_EQ(16u, busy.threads.size());

  // Sixteen threads now, each idle once it is back from its callback, and
  // sequential work runs on them. Nothing shows when they are back: a
  // callback queued while every one of them is still on its way rightly gets
  // a thread of its own. A pool that does not keep its threads starts one
  // for each of the hundred.
  Rendezvous later;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(TRUE, TrySubmitThreadpoolCallback(&Record, &later, nullptr));
    std::unique_lock lock(later.mutex);
    later.changed.wait(lock, [&] { return later.finished == i + 1; });
  }
  std::size_t started = 0;
  for (const pid_t id : later.threads) started += busy.threads.count(id) == 0 ? 1 : 0;
  EXPECT_LT(started, 50u) << "new threads for sequential work";
}

}  // namespace
