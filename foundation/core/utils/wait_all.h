#pragma once

#include <exception>
#include <future>
#include <list>
#include <string_view>

namespace core::utils {

// Waits for every future, in order, whatever the others did. One failure is
// rethrown as it came; several become one core exception
// (E_ZENDRA_CLIENT_COMMON_ERROR) whose details list each failure, numbered
// from 1, one per line.
//
// `folder` is the folder that the tasks write their files into, when they
// share one: a long one (MAX_PATH units or more) is named once in the list,
// where a failure first names a file in it, and as "…" in each later file
// path, so that the text does not grow by the whole folder path per failure.
void WaitAll(std::list<std::future<void>> futures, std::u16string_view folder = {});

// Never returns. `errors` must not be empty.
[[noreturn]] void ThrowCollectedErrors(const std::list<std::exception_ptr>& errors, std::u16string_view folder = {});

}  // namespace core::utils
