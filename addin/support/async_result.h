#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

#include "addin/details/com_class_base.h"
#include "addin/details/own_object.h"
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

// The completion's reference on a pending result: it keeps the result alive
// until the outcome is stored, whenever the host lets go of its own.
class AsyncResultCompletion {
 public:
  explicit AsyncResultCompletion(ATL::CComPtr<IAsyncResult> result)
      : reference(std::move(result)), object(OwnObject<CAsyncResult>(reference.p)) {}

  void SetResult(ATL::CComVariant value) const { object->SetResult(std::move(value)); }
  void SetException(std::exception_ptr error) const { object->SetException(std::move(error)); }

 private:
  ATL::CComPtr<IAsyncResult> reference;
  CAsyncResult* object;
};

// A new pending result: the completer goes to the background work, the
// IAsyncResult to the host.
struct AsyncResultPair {
  AsyncResultCompletion completer;
  ATL::CComPtr<IAsyncResult> result;
};
AsyncResultPair MakeAsyncResult();

// Completions of background work by kind of value; each stores the value
// (or the error, when one is given) in the result it was made from. A null
// object is stored as VT_EMPTY, a bool as VT_BOOL -1/0 whatever the host
// level.
using DispatchCompletion = std::function<void(ATL::CComPtr<IDispatch>&&, std::exception_ptr)>;
using TextCompletion = std::function<void(const std::string&, std::exception_ptr)>;
using BoolCompletion = std::function<void(bool, std::exception_ptr)>;
DispatchCompletion CompleteWithObject(AsyncResultCompletion completer);
TextCompletion CompleteWithText(AsyncResultCompletion completer);
BoolCompletion CompleteWithBool(AsyncResultCompletion completer);
