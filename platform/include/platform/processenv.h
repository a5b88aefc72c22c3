#pragma once

// The process's environment variables, in UTF-16 over the UTF-8 environment.

#include "platform/win_error.h"
#include "platform/win_types.h"

// Copies the value into lpBuffer and answers its length without the NUL.
// When the buffer is missing or too small, answers the size needed with the
// NUL; a variable that does not exist answers 0 with ERROR_ENVVAR_NOT_FOUND.
// An existing empty variable therefore answers 1 to a call without a buffer.
ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);

// Sets the variable, or removes it when lpValue is NULL.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
