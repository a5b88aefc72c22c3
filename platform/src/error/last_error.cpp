/*
 * Keeps the Win32 last-error code per thread, starting at ERROR_SUCCESS in each new thread.
 */
#include "platform/win_error.h"

namespace {
thread_local DWORD g_last_error = ERROR_SUCCESS;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI GetLastError(void) { return g_last_error; }

ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI SetLastError(DWORD dwErrCode) { g_last_error = dwErrCode; }
