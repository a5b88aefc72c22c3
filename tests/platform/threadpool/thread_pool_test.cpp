#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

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
  std::set<std::thread::id> threads;
};

void WINAPI MeetAll(PTP_CALLBACK_INSTANCE, PVOID context) {
  auto& r = *static_cast<Rendezvous*>(context);
  std::unique_lock lock(r.mutex);
  r.threads.insert(std::this_thread::get_id());
  ++r.started;
  r.changed.notify_all();
  r.changed.wait(lock, [&] { return r.started >= r.expected; });
  ++r.finished;
  r.changed.notify_all();
}

void WINAPI Record(PTP_CALLBACK_INSTANCE, PVOID context) {
  auto& r = *static_cast<Rendezvous*>(context);
  std::lock_guard lock(r.mutex);
  r.threads.insert(std::this_thread::get_id());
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

  // Sixteen idle threads now: sequential work after that starts none.
  Rendezvous later;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(TRUE, TrySubmitThreadpoolCallback(&Record, &later, nullptr));
    std::unique_lock lock(later.mutex);
    later.changed.wait(lock, [&] { return later.finished == i + 1; });
  }
  for (const auto& id : later.threads) EXPECT_TRUE(busy.threads.count(id)) << "a new thread was started";
}

}  // namespace
