#pragma once

#include <exception>
#include <future>
#include <list>

namespace core::utils {

// Waits for every future, in order, whatever the others did. One failure is
// rethrown as it came; several become one core exception
// (E_ZENDRA_CLIENT_COMMON_ERROR) whose details list each failure, numbered
// from 1, one per line.
void WaitAll(std::list<std::future<void>> futures);

// Never returns. `errors` must not be empty.
[[noreturn]] void ThrowCollectedErrors(const std::list<std::exception_ptr>& errors);

}  // namespace core::utils
