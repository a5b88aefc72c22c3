/*
 * Reports whether the current process runs under WOW64. It calls IsWow64Process through a pointer
 * resolved from kernel32 during static initialisation, so the module still loads where that export
 * is absent.
 */
#include "foundation/libsystem/this_process.h"

#include "foundation/liberror/system_exception.h"
#include "foundation/liblog/logger.h"
#include "platform/libloaderapi.h"
#include "platform/processthreadsapi.h"
#include "platform/win_error.h"

namespace libsystem::this_process {
namespace {

using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);

// Optional on the system: looked up once while the module loads.
const IsWow64ProcessFunction is_wow64_process = reinterpret_cast<IsWow64ProcessFunction>(
    reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32"), "IsWow64Process")));

}  // namespace

bool is_wow_64() {
  // With no export found the answer is false, and nothing is logged.
  if (is_wow64_process == nullptr) return false;
  BOOL wow64 = FALSE;
  if (!is_wow64_process(GetCurrentProcess(), &wow64)) {
    // A failed call is logged as a warning with the system error text, then treated as not WOW64.
    LIBLOG(liblog::kWarn, "libsystem::this_process::is_wow_64")
        << liberror::SystemException(static_cast<int>(GetLastError()), "IsWow64Process").what();
    return false;
  }
  return wow64 == TRUE;
}

}  // namespace libsystem::this_process
