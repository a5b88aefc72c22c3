#pragma once

// Kernel object handles (files, and what later calls create). A handle that is
// not open fails with ERROR_INVALID_HANDLE instead of touching memory.

#include "platform/win_types.h"

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CloseHandle(HANDLE hObject);
