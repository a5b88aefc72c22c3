#pragma once

// Modules of the process. A module handle is the handle of the dynamic
// loader (dlopen); each handle taken with GetModuleHandleExW holds one
// reference on its module until FreeLibrary releases it.

#include "platform/win_types.h"

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004

// The module named by lpModuleName (a loaded module's path or file name;
// NULL is the program), or with GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS the
// module that holds the address lpModuleName. Adds a reference unless
// GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT; GET_MODULE_HANDLE_EX_FLAG_PIN
// keeps the module loaded until the process ends.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName,
                                                               HMODULE* phModule);

// The full path of the module's file (the program's for NULL), truncated
// and NUL-terminated to nSize characters with ERROR_INSUFFICIENT_BUFFER when
// it does not fit. Answers the characters copied without the NUL, 0 on failure.
ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);

// Releases one reference on the module.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI FreeLibrary(HMODULE hLibModule);

typedef INT_PTR(WINAPI* FARPROC)();

// The loaded module of that name, without a new reference. The names of the
// system libraries whose calls this layer provides ("kernel32.dll",
// "advapi32", "oleaut32.dll", ..., in any letter case) name the layer itself.
ZPLATFORM_EXTERN_C ZPLATFORM_API HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);

// The exported function of that name; NULL with ERROR_PROC_NOT_FOUND when
// the module has none (an ordinal never matches).
ZPLATFORM_EXTERN_C ZPLATFORM_API FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
