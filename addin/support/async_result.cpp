/*
 * Lets background work complete a result object that the host polls. MakeAsyncResult gives an
 * AsyncResultCompletion to the worker and the IAsyncResult to the host. The worker calls SetResult
 * or SetException directly, or through a callback from CompleteWithObject, CompleteWithText or
 * CompleteWithBool that converts a typed value to a VARIANT. Each setter stores its outcome under
 * outcomeLock_ before it raises completed_, so a host that sees IsCompleted true then reads a
 * stored outcome.
 */
#include "addin/support/async_result.h"

#include <utility>

#include "addin/details/conversions.h"

ATL::CComPtr<IAsyncResult> CAsyncResult::Create() { return CreateInstance().first; }

void CAsyncResult::SetResult(ATL::CComVariant value) {
  {
    std::lock_guard<std::mutex> lock(outcomeLock_);
    value_ = std::move(value);
    // Clearing the error lets a later value replace an earlier failure, so Result returns the
    // value instead of rethrowing.
    error_ = nullptr;
  }
  // Raised only after the lock is released. The acquire-release exchange pairs with the acquire
  // load in get_IsCompleted.
  completed_.exchange(true, std::memory_order_acq_rel);
}

void CAsyncResult::SetException(std::exception_ptr error) {
  {
    std::lock_guard<std::mutex> lock(outcomeLock_);
    error_ = std::move(error);
  }
  completed_.exchange(true, std::memory_order_acq_rel);
}

STDMETHODIMP CAsyncResult::get_IsCompleted(BOOL* value) {
  try {
    if (value == nullptr) return E_POINTER;
    *value = ToVariantBool(completed_.load(std::memory_order_acquire));
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"AsyncResult.IsCompleted");
  }
}

STDMETHODIMP CAsyncResult::get_Result(VARIANT* value) {
  try {
    ATL::CComVariant copy;
    {
      std::lock_guard<std::mutex> lock(outcomeLock_);
      // A stored error takes precedence over any value. It is rethrown into the catch below, which
      // turns it into the HRESULT and error info from ReportError.
      if (error_) std::rethrow_exception(error_);
      copy = value_;
    }
    if (value == nullptr) return E_POINTER;
    return copy.Detach(value);
  } catch (...) {
    return ReportError(std::current_exception(), u"AsyncResult.Result");
  }
}

AsyncResultPair MakeAsyncResult() {
  ATL::CComPtr<IAsyncResult> result = CAsyncResult::Create();
  // The completer keeps its own reference, so the result stays alive for the worker even if the
  // host releases its pointer first.
  AsyncResultCompletion completer(result);
  return {std::move(completer), std::move(result)};
}

DispatchCompletion CompleteWithObject(AsyncResultCompletion completer) {
  return [completer = std::move(completer)](ATL::CComPtr<IDispatch>&& object, std::exception_ptr error) {
    // When an error is given, the object is ignored and only the error is stored.
    if (error) return completer.SetException(error);
    completer.SetResult(ToVariant(object));
  };
}

TextCompletion CompleteWithText(AsyncResultCompletion completer) {
  return [completer = std::move(completer)](const std::string& text, std::exception_ptr error) {
    if (error) return completer.SetException(error);
    completer.SetResult(ToVariant(text));
  };
}

BoolCompletion CompleteWithBool(AsyncResultCompletion completer) {
  return [completer = std::move(completer)](bool value, std::exception_ptr error) {
    if (error) return completer.SetException(error);
    completer.SetResult(ATL::CComVariant(value));
  };
}
