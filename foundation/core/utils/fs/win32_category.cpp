/*
 * Supplies an error category for platform codes named "system", whose texts come from
 * liberror::SystemMessage, with "unknown error" when that gives nothing.
 */
#include "foundation/core/utils/fs/win32_category.h"

#include <string>

#include "foundation/liberror/system_exception.h"

namespace core::utils::fs {
namespace {

class Win32ErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "system"; }
  std::string message(int code) const override {
    std::string text = liberror::SystemMessage(code);
    return text.empty() ? "unknown error" : text;
  }
};

}  // namespace

const std::error_category& Win32Category() {
  // Built once on first use, so every call returns the same object and its codes compare equal.
  static const Win32ErrorCategory category;
  return category;
}

}  // namespace core::utils::fs
