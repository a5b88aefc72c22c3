#include "foundation/zn1cutils/module.h"

#include "platform/libloaderapi.h"
#include "platform/win_error.h"

namespace zn1cutils {

namespace {
// Any object of this module tells the loader which module is meant.
const char module_marker = 0;
}  // namespace

Result<HMODULE> current_module() {
  HMODULE module = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&module_marker), &module))
    return module;
  return ResultError{E_FAIL, GetLastError()};
}

}  // namespace zn1cutils
