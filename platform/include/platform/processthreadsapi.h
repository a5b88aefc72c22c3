#pragma once

// The calling process and thread.

#include "platform/win_types.h"

// The pseudo handle of the calling process; closing it does nothing.
ZPLATFORM_EXTERN_C ZPLATFORM_API HANDLE WINAPI GetCurrentProcess(void);
ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI GetCurrentProcessId(void);
// The system's thread id (unique among the machine's live threads).
ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI GetCurrentThreadId(void);
