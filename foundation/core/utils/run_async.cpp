/*
 * Submits a heap-held std::function to the system thread pool. RunTask takes ownership back and
 * deletes the function once it has run.
 */
#include "foundation/core/utils/run_async.h"

#include <system_error>

#include "platform/threadpoolapi.h"

namespace core::utils::detail {

namespace {
void WINAPI RunTask(PTP_CALLBACK_INSTANCE, PVOID context) {
  std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(context));
  (*task)();
}
}  // namespace

void SubmitToPool(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  if (!TrySubmitThreadpoolCallback(&RunTask, owned.get(), nullptr))
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  // Ownership passes to the pool only after submission succeeds. On failure the unique_ptr still
  // frees the task.
  owned.release();
}

}  // namespace core::utils::detail
