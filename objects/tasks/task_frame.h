#pragma once

// What every task object shares for its asynchronous members: the one way
// to start one. The member gets the host's pending IAsyncResult at once; the
// operation runs on one detached worker (core/utils/detached_worker.h: a new
// thread holding the module lock, every exception caught), which owns copies
// of every shared pointer it uses, so releasing the task never stops it.
//
//   ATL::CComPtr<IAsyncResult> pending = tasks::StartAsyncMember(
//       CompleteWithObject, [context](const Result& result) { return Wrap(result, context); },
//       [&](auto completion) { core.OperationAsync(arguments, std::move(completion)); });
//
// or, when the task runs the operation on its own worker:
//
//   tasks::RunAsyncMember(CompleteWithText, [core = core] { return core->Send(); }, Identity);

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "addin/support/async_result.h"
#include "foundation/core/utils/detached_worker.h"

namespace tasks {

namespace details {

template <class Finish>
struct FinishValue;
template <class Value>
struct FinishValue<std::function<void(Value, std::exception_ptr)>> {
  using type = std::decay_t<Value>;
};

}  // namespace details

// The completion handed to the worker: called once with (core result, empty
// pointer) or (anything, error). It wraps the core result on the worker's
// thread and stores it through `finish` (one of CompleteWithObject/Text/Bool
// applied to the completer); an error, also one that the wrapping throws, is
// stored instead. Either way `finish` runs exactly once, so the result
// completes exactly once.
template <class Finish, class Wrap>
auto WrapThenFinish(Finish finish, Wrap wrap) {
  using Value = typename details::FinishValue<Finish>::type;
  return [finish = std::move(finish), wrap = std::move(wrap)](auto&& result, std::exception_ptr error) {
    if (error) return finish(Value{}, std::move(error));
    Value wrapped{};
    try {
      wrapped = wrap(std::forward<decltype(result)>(result));
    } catch (...) {
      return finish(Value{}, std::current_exception());
    }
    finish(std::move(wrapped), std::exception_ptr());
  };
}

// Makes the pending result, hands `start` the completion, and returns the
// host's IAsyncResult. `start` passes the completion to exactly one detached
// worker: a core operation's that reports through a completion, or the
// task's own (RunAsyncMember). What `start` throws (converting arguments,
// starting the thread) reaches the member's own error path, and no worker
// runs; the pending result is then dropped unseen.
template <class MakeFinish, class Wrap, class Start>
ATL::CComPtr<IAsyncResult> StartAsyncMember(MakeFinish makeFinish, Wrap wrap, Start&& start) {
  auto [completer, result] = MakeAsyncResult();
  std::forward<Start>(start)(WrapThenFinish(makeFinish(std::move(completer)), std::move(wrap)));
  return std::move(result);
}

// StartAsyncMember for a task that runs the operation itself: `work` (owning
// copies of what it uses) runs on a new detached worker and returns the core
// result, which `wrap` turns into the stored value.
template <class MakeFinish, class Work, class Wrap>
ATL::CComPtr<IAsyncResult> RunAsyncMember(MakeFinish makeFinish, Work work, Wrap wrap) {
  using Result = std::decay_t<std::invoke_result_t<Work&>>;
  return StartAsyncMember(makeFinish, std::move(wrap), [&work](auto completion) {
    core::utils::RunDetached<Result>(std::move(work), std::move(completion), Result{});
  });
}

}  // namespace tasks
