#include "foundation/core/utils/wait_all.h"

#include <functional>
#include <string>

#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "foundation/zn1cutils/encoding.h"

namespace core::utils {
namespace {

// Waits for one future; a failed task's exception goes to `on_error`.
void Wait(std::future<void>& future, const std::function<void(std::exception_ptr)>& on_error) {
  try {
    future.get();
  } catch (...) {
    on_error(std::current_exception());
  }
}

std::string WhatOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

void WaitAll(std::list<std::future<void>> futures) {
  std::list<std::exception_ptr> errors;
  const auto collect = [&errors](std::exception_ptr error) { errors.push_back(std::move(error)); };
  for (auto& future : futures) Wait(future, collect);
  if (errors.empty()) return;
  ThrowCollectedErrors(errors);
}

void ThrowCollectedErrors(const std::list<std::exception_ptr>& errors) {
  if (errors.size() == 1) std::rethrow_exception(errors.front());
  std::string text;
  int number = 1;
  for (const auto& error : errors) {
    text += std::to_string(number++);
    text += ". ";
    text += WhatOf(error);
    text += '\n';
  }
  throw exception::Exception(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR, zn1cutils::utf8_to_utf16(text));
}

}  // namespace core::utils
