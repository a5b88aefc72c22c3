#pragma once

// Parallel work on the process's thread pool, in place of std::async with
// the asynchronous launch policy: the pool reuses its threads and starts a
// new one whenever all are busy, so a task may wait for tasks it started
// itself. The future holds the task's result or the exception it threw;
// unlike std::async's, it does not wait for the task when destroyed, so a
// task must own (copy, or hold by shared pointer) everything it uses.

#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace core::utils {

namespace detail {
// Runs `task` on a pool thread; throws std::system_error
// (resource_unavailable_try_again) when the pool cannot take it.
void SubmitToPool(std::function<void()> task);
}  // namespace detail

template <typename F>
auto RunAsync(F&& function) -> std::future<std::invoke_result_t<std::decay_t<F>>> {
  using Result = std::invoke_result_t<std::decay_t<F>>;
  auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(function));
  auto future = task->get_future();
  detail::SubmitToPool([task] { (*task)(); });
  return future;
}

}  // namespace core::utils
