#pragma once

// Resources of a module: data compiled into it and found by type and name
// (an integer id or a text). A module that carries resources hands its table
// to ZPlatformRegisterResources while it loads and withdraws it while it
// unloads; FindResourceW and the calls after it then answer from that table
// for the module's handle (libloaderapi.h).

#include "platform/win_error.h"
#include "platform/win_types.h"

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

// The resource of the module (NULL: the program) with that name and type. A
// name or type is an integer made with MAKEINTRESOURCEW, a text ("#12" is the
// integer 12) compared without regard to letter case. Fails with
// ERROR_RESOURCE_DATA_NOT_FOUND (the module has no resources),
// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND.
ZPLATFORM_EXTERN_C ZPLATFORM_API HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);

// The resource's data: valid, without copying, while the module is loaded.
ZPLATFORM_EXTERN_C ZPLATFORM_API HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
ZPLATFORM_EXTERN_C ZPLATFORM_API LPVOID WINAPI LockResource(HGLOBAL hResData);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI FreeResource(HGLOBAL hResData);

// Our own: one resource of a module's table. Type and name as FindResourceW takes them.
typedef struct tagZPLATFORM_RESOURCE {
  LPCWSTR type;
  LPCWSTR name;
  const void* data;
  DWORD size;
} ZPLATFORM_RESOURCE;

// Our own: makes `table` (count entries, kept by reference: it must outlive
// the registration) the resources of the module that holds the address
// `module_address`. A module registers once; a second table replaces the first.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI ZPlatformRegisterResources(const void* module_address,
                                                                        const ZPLATFORM_RESOURCE* table, SIZE_T count);

// Our own: withdraws the table of the module that holds `module_address`.
ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI ZPlatformUnregisterResources(const void* module_address);
