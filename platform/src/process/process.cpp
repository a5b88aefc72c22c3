/*
 * Answers identity queries from the running process: getpid for the process, the kernel's gettid
 * for the thread, and the constant pseudo-handle -1 for GetCurrentProcess.
 */
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/processthreadsapi.h"

ZPLATFORM_EXTERN_C ZPLATFORM_API HANDLE WINAPI GetCurrentProcess(void) {
  return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}

ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(::getpid()); }

ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI GetCurrentThreadId(void) {
  return static_cast<DWORD>(::syscall(SYS_gettid));
}
