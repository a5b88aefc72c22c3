#include "component/native/activation.h"

#include <mutex>

#include "foundation/core/utils/activation_context.h"
#include "foundation/zn1cutils/module.h"
#include "platform/processenv.h"
#include "platform/wide.h"

namespace {

// The process-wide holder and the number of uses of its context; both under
// the lock, so that native objects may initialise and end in any order.
struct Holder {
  std::mutex mutex;
  core::utils::ActivatedContext context;
  long uses = 0;
};

Holder& TheHolder() {
  static Holder holder;
  return holder;
}

}  // namespace

bool EnvironmentVariableExists(const char16_t* name) { return GetEnvironmentVariableW(platform::as_wide(name), nullptr, 0) != 0; }

HRESULT ActivateAddInContext(WORD resource_id) {
  Holder& state = TheHolder();
  std::lock_guard lock(state.mutex);
  auto& holder = state.context;
  auto& uses = state.uses;
  if (!holder.empty()) {
    ++uses;
    return S_OK;
  }
  static const bool disabled = EnvironmentVariableExists(u"ZENDRA1C_DISABLEACTCONTEXT");
  if (disabled) return E_FAIL;
  // The reference this takes on the module is never given back.
  auto module = zn1cutils::current_module();
  if (!module.has_value()) return E_FAIL;
  auto context = core::utils::ActivationContext::Create(module.value(), resource_id);
  if (!context.has_value()) return E_FAIL;
  auto activated = context.value().Activate();
  if (!activated.has_value()) return E_FAIL;
  holder.swap(activated.value());
  uses = 1;
  return S_OK;
}

DWORD DeactivateAddInContext() {
  Holder& state = TheHolder();
  std::lock_guard lock(state.mutex);
  auto& holder = state.context;
  auto& uses = state.uses;
  if (uses > 1) {
    --uses;
    return 0;
  }
  const DWORD error = holder.ResetWithError();
  if (error == 0) uses = 0;
  return error;
}

namespace addin::native {

void MakeAddInContextHolder() { TheHolder(); }

void ResetAddInContext() {
  Holder& state = TheHolder();
  std::lock_guard lock(state.mutex);
  state.context.Reset();
  state.uses = 0;
}

}  // namespace addin::native
