#pragma once

// Activation contexts: made from a module's manifest resource, they list the
// COM classes and type libraries of the side-by-side assemblies the manifest
// names: itself and its dependencies, each found as a private assembly kept
// in a module (the module file named after the assembly, with ".so" where the
// platform has ".dll", in the directory, and in it the manifest resource 1
// with that identity), their files in that directory. Each thread keeps a stack of activated contexts; while one is on
// top, CoGetClassObject, CoCreateInstance, CLSIDFromProgID and ProgIDFromCLSID
// find its classes without registration.

#include "platform/win_error.h"
#include "platform/win_types.h"

#define ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID 0x00000001
#define ACTCTX_FLAG_LANGID_VALID 0x00000002
#define ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID 0x00000004
#define ACTCTX_FLAG_RESOURCE_NAME_VALID 0x00000008
#define ACTCTX_FLAG_SET_PROCESS_DEFAULT 0x00000010
#define ACTCTX_FLAG_APPLICATION_NAME_VALID 0x00000020
#define ACTCTX_FLAG_SOURCE_IS_ASSEMBLYREF 0x00000040
#define ACTCTX_FLAG_HMODULE_VALID 0x00000080

#define DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION 0x00000001

// The layout of the platform for a 64-bit target; cbSize is sizeof(ACTCTXW).
typedef struct tagACTCTXW {
  ULONG cbSize;
  DWORD dwFlags;
  LPCWSTR lpSource;
  USHORT wProcessorArchitecture;
  LANGID wLangId;
  LPCWSTR lpAssemblyDirectory;
  LPCWSTR lpResourceName;
  LPCWSTR lpApplicationName;
  HMODULE hModule;
} ACTCTXW, *PACTCTXW;
typedef const ACTCTXW* PCACTCTXW;

// A new context with one reference, or INVALID_HANDLE_VALUE. Only contexts
// from a module's manifest resource are made: ACTCTX_FLAG_HMODULE_VALID, with
// ACTCTX_FLAG_RESOURCE_NAME_VALID naming the resource (else 1). The directory
// is the module's, or lpAssemblyDirectory under
// ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID. A dependency is the module named
// after its assembly in that directory; a module that is not loaded yet is
// loaded to read its manifest and unloaded again. An unparsable manifest
// fails with ERROR_SXS_MANIFEST_PARSE_ERROR; with ERROR_SXS_CANT_GEN_ACTCTX,
// at once, an empty directory, a dependency whose name is no plain file name
// (a separator, "$"), and one whose module cannot be found or is no regular
// file (a FIFO or a directory is never opened); other flags fail with
// ERROR_NOT_SUPPORTED.
ZPLATFORM_EXTERN_C ZPLATFORM_API HANDLE WINAPI CreateActCtxW(PCACTCTXW pActCtx);

ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI AddRefActCtx(HANDLE hActCtx);
ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI ReleaseActCtx(HANDLE hActCtx);

// Pushes the context (NULL: no context) on the calling thread's stack, with a
// reference of its own, and answers the cookie that deactivates it.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie);

// Pops the activation of the cookie. One that is not the top of the calling
// thread's stack fails with ERROR_SXS_EARLY_DEACTIVATION unless
// DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION pops it with everything
// above it; a cookie not on the stack fails with ERROR_SXS_INVALID_DEACTIVATION.
// (The platform raises an exception for both.)
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI DeactivateActCtx(DWORD dwFlags, ULONG_PTR ulCookie);

// The context on top of the calling thread's stack with a new reference for
// the caller, or NULL when there is none.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI GetCurrentActCtx(HANDLE* lphActCtx);
