#pragma once

// The worker of every asynchronous operation that reports through a
// completion function: one new thread per operation, which the caller never
// waits for, so that it returns at once. The thread owns what the operation
// captured (copies and shared pointers, never references to the caller's
// frame) and holds a lock on the component's module until all of it is
// destroyed, so the shared object cannot be unloaded under a running worker.

#include <chrono>
#include <exception>
#include <functional>
#include <utility>

namespace core::utils {

// Starts `body` on a new detached thread and returns. The module lock is
// taken before the thread starts and released after `body` has run and been
// destroyed. An exception that escapes `body` is caught and dropped: a
// detached thread has nobody to hand it to, and must not end the process.
// When no thread can be started, std::system_error is thrown here and `body`
// is destroyed without running.
void StartDetached(std::function<void()> body);

// How many started workers have not yet destroyed what they captured.
int RunningDetached() noexcept;

// Waits up to `limit` until every started worker's thread has ended, its
// thread-local state destroyed too, and joins them; false when some worker
// is still running at the end. For a program about to end its own process
// (a test program), so that nothing is torn down beneath a worker.
bool WaitForDetached(std::chrono::milliseconds limit);

// Runs `work` on a detached worker and calls `completion` exactly once on
// that thread: with (the result, an empty pointer) when `work` returns, with
// (`failed`, the caught exception) when it throws. When `completion` itself
// throws, its exception is dropped: the outcome has been delivered, and a
// second call would report one operation twice. A failure to start the
// thread is thrown to the caller and `completion` is never called.
template <typename Result, typename Work, typename Completion>
void RunDetached(Work work, Completion completion, Result failed) {
  StartDetached([work = std::move(work), completion = std::move(completion), failed = std::move(failed)]() mutable {
    Result result{};
    std::exception_ptr error;
    try {
      result = work();
    } catch (...) {
      error = std::current_exception();
    }
    try {
      if (error)
        completion(std::move(failed), error);
      else
        completion(std::move(result), std::exception_ptr());
    } catch (...) {
    }
  });
}

}  // namespace core::utils
