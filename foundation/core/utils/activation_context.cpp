/*
 * Creates activation contexts from a module's manifest resource and activates them. The reference
 * from creation lives in ActivationContext, while each Activate adds one more that its
 * ActivatedContext holder drops on Reset, after deactivating the context when it is still current.
 */
#include "foundation/core/utils/activation_context.h"

#include <utility>

#include "platform/actctx.h"
#include "platform/resources.h"

namespace core::utils {

bool ActivatedContext::Reset() noexcept {
  if (empty()) return true;
  HANDLE current = nullptr;
  // GetCurrentActCtx hands back a referenced handle, released right after the comparison.
  if (!GetCurrentActCtx(&current)) return false;
  const bool ours = current == context_;
  if (current != nullptr) ReleaseActCtx(current);
  // A failed deactivation returns before the release, so the holder keeps its cookie and
  // reference.
  if (ours && !DeactivateActCtx(0, cookie_)) return false;
  ReleaseActCtx(context_);
  cookie_ = 0;
  context_ = INVALID_HANDLE_VALUE;
  return true;
}

// Nothing runs between Reset's failing system call and this GetLastError.
DWORD ActivatedContext::ResetWithError() noexcept { return Reset() ? 0 : GetLastError(); }

void ActivatedContext::swap(ActivatedContext& other) noexcept {
  std::swap(cookie_, other.cookie_);
  std::swap(context_, other.context_);
}

ActivationContext::~ActivationContext() {
  if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
}

zn1cutils::Result<ActivationContext> ActivationContext::Create(HMODULE module, WORD resource_id) {
  ACTCTXW description{};
  description.cbSize = sizeof(description);
  description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
  description.lpResourceName = MAKEINTRESOURCEW(resource_id);
  description.hModule = module;
  HANDLE context = CreateActCtxW(&description);
  if (context == INVALID_HANDLE_VALUE) return zn1cutils::ResultError{E_FAIL, GetLastError()};
  return ActivationContext(context);
}

zn1cutils::Result<ActivatedContext> ActivationContext::Activate() {
  ULONG_PTR cookie = 0;
  if (!ActivateActCtx(context_, &cookie)) return zn1cutils::ResultError{E_FAIL, GetLastError()};
  // This extra reference is the one Reset releases, so this object's own reference stays valid.
  AddRefActCtx(context_);
  return ActivatedContext(cookie, context_);
}

}  // namespace core::utils
