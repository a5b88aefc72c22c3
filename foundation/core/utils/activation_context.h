#pragma once

// Activation contexts made from a module's manifest resource, and the owner
// of one activation.

#include "foundation/zn1cutils/result.h"
#include "platform/win_types.h"

namespace core::utils {

// Owns one activated context: the cookie of its activation and one reference
// on the context. Empty: cookie 0 and context INVALID_HANDLE_VALUE.
class ActivatedContext {
 public:
  ActivatedContext() noexcept = default;
  // Takes over the activation and a reference the caller holds.
  ActivatedContext(ULONG_PTR cookie, HANDLE context) noexcept : cookie_(cookie), context_(context) {}
  ActivatedContext(ActivatedContext&& other) noexcept { swap(other); }
  ActivatedContext& operator=(ActivatedContext&& other) noexcept {
    ActivatedContext moved(std::move(other));
    swap(moved);
    return *this;
  }
  ActivatedContext(const ActivatedContext&) = delete;
  ActivatedContext& operator=(const ActivatedContext&) = delete;
  ~ActivatedContext() { Reset(); }

  // Deactivates the context when it is the calling thread's current one
  // (another current context is left alone), then releases the reference and
  // empties the holder. False, with the holder unchanged, when reading the
  // current context or deactivating fails. An empty holder: true.
  bool Reset() noexcept;
  // Reset, answering 0 or the system error code of its failure.
  DWORD ResetWithError() noexcept;

  void swap(ActivatedContext& other) noexcept;
  bool empty() const noexcept { return cookie_ == 0; }

 private:
  ULONG_PTR cookie_ = 0;
  HANDLE context_ = INVALID_HANDLE_VALUE;
};

// A context made from a manifest resource, holding the reference that
// creating it gave until it is destroyed.
class ActivationContext {
 public:
  ActivationContext(ActivationContext&& other) noexcept : context_(other.context_) {
    other.context_ = INVALID_HANDLE_VALUE;
  }
  ActivationContext& operator=(ActivationContext&&) = delete;
  ActivationContext(const ActivationContext&) = delete;
  ActivationContext& operator=(const ActivationContext&) = delete;
  ~ActivationContext();

  // The context of the module's manifest resource, or {E_FAIL, system error}.
  static zn1cutils::Result<ActivationContext> Create(HMODULE module, WORD resource_id);

  // Activates it on the calling thread: a holder with its own reference, or
  // {E_FAIL, system error}.
  zn1cutils::Result<ActivatedContext> Activate();

 private:
  explicit ActivationContext(HANDLE context) noexcept : context_(context) {}

  HANDLE context_;
};

}  // namespace core::utils
