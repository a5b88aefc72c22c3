#include "foundation/core/utils/detached_worker.h"

#include <atomic>
#include <memory>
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

}  // namespace

int RunningDetached() noexcept { return running.load(std::memory_order_acquire); }

void StartDetached(std::function<void()> body) {
  // Taken here, on the caller's thread, so that the module stays locked from
  // the moment the operation is accepted. The thread drops `body` (and with
  // it whatever the operation captured) before it lets the lock go.
  auto lock = std::make_unique<ModuleLock>();
  running.fetch_add(1, std::memory_order_acq_rel);
  try {
    std::thread worker([lock = std::move(lock), body = std::move(body)]() mutable {
      try {
        body();
      } catch (...) {
      }
      body = nullptr;
      lock.reset();
      running.fetch_sub(1, std::memory_order_acq_rel);
    });
    worker.detach();
  } catch (...) {
    running.fetch_sub(1, std::memory_order_acq_rel);
    throw;
  }
}

}  // namespace core::utils
