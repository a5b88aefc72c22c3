// The default thread pool: one queue, worker threads that are detached and
// end after a spell of idleness, and a count of idle workers that decides
// whether a new callback needs a new thread.
//
// The pool object is never destroyed: workers may still be parked on its
// condition variable while the process exits.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/threadpoolapi.h"
#include "platform/win_error.h"

namespace {

constexpr auto kIdleLifetime = std::chrono::seconds(30);

struct Work {
  PTP_SIMPLE_CALLBACK callback;
  PVOID context;
};

class ThreadPool {
 public:
  // False when the callback needed a new thread and none could be started.
  bool Submit(Work work) {
    std::unique_lock lock(mutex_);
    queue_.push_back(work);
    // Every idle worker will take one queued item; more items than idle
    // workers means this one has nobody to run it.
    if (queue_.size() <= idle_) {
      ready_.notify_one();
      return true;
    }
    try {
      std::thread([this] { Run(); }).detach();
    } catch (const std::system_error&) {
      queue_.pop_back();
      return false;
    }
    return true;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (queue_.empty()) {
        ++idle_;
        const bool woken = ready_.wait_for(lock, kIdleLifetime, [this] { return !queue_.empty(); });
        --idle_;
        if (!woken) return;
      }
      const Work work = queue_.front();
      queue_.pop_front();
      lock.unlock();
      work.callback(nullptr, work.context);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Work> queue_;
  std::size_t idle_ = 0;
};

ThreadPool& DefaultPool() {
  static ThreadPool* const pool = new ThreadPool;
  return *pool;
}

}  // namespace

BOOL WINAPI TrySubmitThreadpoolCallback(PTP_SIMPLE_CALLBACK pfns, PVOID pv, PTP_CALLBACK_ENVIRON pcbe) {
  if (pfns == nullptr || pcbe != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!DefaultPool().Submit(Work{pfns, pv})) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}
