#include "addin/module/module.h"

#include "addin/module/resources.h"
#include "addin/native/activation.h"
#include "platform/libloaderapi.h"

namespace addin::module {
namespace {

bool start_up_failed = false;
HMODULE module_handle = nullptr;

// Stands in for the entry routine: its construction is the process attach,
// after every object above; its destruction the detach, before them.
struct ProcessAttachment {
  ProcessAttachment() {
    static const char marker = 0;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&marker), &module_handle))
      start_up_failed = true;
    resources::RegisterResources();
    native::MakeAddInContextHolder();
  }
  ~ProcessAttachment() {
    native::ResetAddInContext();
    resources::UnregisterResources();
  }
} process_attachment;

}  // namespace

HMODULE ModuleHandle() noexcept { return module_handle; }
bool StartUpFailed() noexcept { return start_up_failed; }

}  // namespace addin::module
