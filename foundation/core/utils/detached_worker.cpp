#include "foundation/core/utils/detached_worker.h"

#include <atomic>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/atl/atlbase.h"

namespace core::utils {

namespace {

// The module lock of this shared object, when it has a module (tests and
// tools have none). Released with the same module it was taken on.
class ModuleLock {
 public:
  ModuleLock() noexcept : module(ATL::_pAtlModule) {
    if (module) module->Lock();
  }
  ~ModuleLock() {
    if (module) module->Unlock();
  }
  ModuleLock(const ModuleLock&) = delete;
  ModuleLock& operator=(const ModuleLock&) = delete;

 private:
  ATL::CAtlModule* module;
};

std::atomic<int> running{0};

// The workers' threads, kept joinable. A thread that has run its body still
// has its thread-local state to destroy (OpenSSL's error queue among it), so
// "done" only means that joining it will not wait for any work; finished
// threads are joined when the next worker starts, or by WaitForDetached.
struct Worker {
  std::thread thread;
  bool done = false;
};

class Workers {
 public:
  // Starts `body` on a new thread, kept in the list until it is joined. The
  // thread drops `body` (and with it whatever the operation captured) before
  // it lets the module lock go.
  void Start(std::unique_ptr<ModuleLock> lock, std::function<void()> body) {
    JoinFinished();
    std::lock_guard guard(mutex);
    const auto worker = workers.emplace(workers.end());
    try {
      // The thread marks itself under the same mutex, so it cannot do so
      // before its entry holds it.
      worker->thread = std::thread([this, worker, lock = std::move(lock), body = std::move(body)]() mutable {
        try {
          body();
        } catch (...) {
        }
        body = nullptr;
        lock.reset();
        running.fetch_sub(1, std::memory_order_acq_rel);
        std::lock_guard guard(mutex);
        worker->done = true;
      });
    } catch (...) {
      workers.erase(worker);
      throw;
    }
  }

  // Joins every finished thread; false when some worker was still running
  // at `until`.
  bool JoinUntil(std::chrono::steady_clock::time_point until) {
    for (;;) {
      JoinFinished();
      {
        std::lock_guard guard(mutex);
        if (workers.empty()) return true;
      }
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

 private:
  // Joins the finished threads, outside the lock: a thread still marking
  // itself done takes it.
  void JoinFinished() {
    std::list<Worker> finished;
    {
      std::lock_guard guard(mutex);
      for (auto it = workers.begin(); it != workers.end();) {
        const auto next = std::next(it);
        if (it->done) finished.splice(finished.end(), workers, it);
        it = next;
      }
    }
    for (Worker& worker : finished) worker.thread.join();
  }

  std::mutex mutex;
  std::list<Worker> workers;
};

// Never destroyed: workers may still be running while the process exits.
Workers& AllWorkers() {
  static Workers* const workers = new Workers;
  return *workers;
}

}  // namespace

int RunningDetached() noexcept { return running.load(std::memory_order_acquire); }

bool WaitForDetached(std::chrono::milliseconds limit) {
  return AllWorkers().JoinUntil(std::chrono::steady_clock::now() + limit);
}

void StartDetached(std::function<void()> body) {
  // Taken here, on the caller's thread, so that the module stays locked from
  // the moment the operation is accepted.
  auto lock = std::make_unique<ModuleLock>();
  running.fetch_add(1, std::memory_order_acq_rel);
  try {
    AllWorkers().Start(std::move(lock), std::move(body));
  } catch (...) {
    running.fetch_sub(1, std::memory_order_acq_rel);
    throw;
  }
}

}  // namespace core::utils
