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

#include "addin/support/async_result.h"

template <class T>
struct AsyncResultWithContext {
  ATL::CComPtr<IAsyncResult> result;
  std::shared_ptr<T> context;
  AsyncResultCompletion completion;
};

template <class T>
AsyncResultWithContext<T> MakeAsyncResultWithContext(std::shared_ptr<T> context) {
  auto [completer, result] = MakeAsyncResult();
  return {std::move(result), std::move(context), std::move(completer)};
}
