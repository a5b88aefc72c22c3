#include "foundation/core/utils/detached_worker.h"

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

}  // namespace

void StartDetached(std::function<void()> body) {
  // Taken here, on the caller's thread, so that the module stays locked from
  // the moment the operation is accepted. The thread drops `body` (and with
  // it whatever the operation captured) before it lets the lock go.
  auto lock = std::make_unique<ModuleLock>();
  std::thread worker([lock = std::move(lock), body = std::move(body)]() mutable {
    try {
      body();
    } catch (...) {
    }
    body = nullptr;
    lock.reset();
  });
  worker.detach();
}

}  // namespace core::utils
