#pragma once

#include <atomic>
#include <exception>
#include <mutex>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

// The result of background work: the host polls IsCompleted and reads Result;
// the worker completes it once, from its own thread, with a value or with the
// exception that ended the work.
class CAsyncResult : public ComClassBase<CAsyncResult, IAsyncResult> {
 public:
  // A pending result.
  static ATL::CComPtr<IAsyncResult> Create();

  // Stores the value (replacing any earlier outcome), then marks the result
  // completed.
  void SetResult(ATL::CComVariant value);
  // Stores the error, then marks the result completed; an earlier value stays.
  void SetException(std::exception_ptr error);

  STDMETHOD(get_IsCompleted)(BOOL* value) override;
  // Reports the stored error at every read; otherwise a copy of the value
  // (VT_EMPTY while pending). Never waits.
  STDMETHOD(get_Result)(VARIANT* value) override;

 private:
  // The outcome is written by the worker and read by the host: both take the
  // lock, so that a read never sees half a VARIANT.
  ATL::CComVariant value_;
  std::atomic<bool> completed_{false};
  std::exception_ptr error_;
  std::mutex outcomeLock_;
};
