#pragma once

// The hand-over of one asynchronous member to its background thread: a
// pending result with one reference for the host and one for the completion,
// and the context the work needs. The completion holds its own reference, so
// the result lives until the outcome is stored, whenever the host lets go.
//
//   auto [result, context, completion] = MakeAsyncResultWithContext(boxContext);
//   StartWork([context, completion](auto list, std::exception_ptr error) {
//     if (error) completion.SetException(error); else completion.SetResult(...);
//   });
//   return ReturnObject(result.p, out);

#include <exception>
#include <memory>
#include <utility>

#include "addin/details/own_object.h"
#include "addin/support/async_result.h"

// The completion's reference on a pending result.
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

template <class T>
struct AsyncResultWithContext {
  ATL::CComPtr<IAsyncResult> result;
  std::shared_ptr<T> context;
  AsyncResultCompletion completion;
};

template <class T>
AsyncResultWithContext<T> MakeAsyncResultWithContext(std::shared_ptr<T> context) {
  ATL::CComPtr<IAsyncResult> result = CAsyncResult::Create();
  AsyncResultCompletion completion(result);
  return {std::move(result), std::move(context), std::move(completion)};
}
