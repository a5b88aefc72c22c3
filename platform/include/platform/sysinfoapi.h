#pragma once

// What the system says of itself: the processor, the system directory and
// the version checks. The layer reports what is true of this machine; it
// runs no version of Windows, so there is no system directory and no
// Windows version condition holds (see winver.h).

#include "platform/win_types.h"

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF

typedef struct _SYSTEM_INFO {
  union {
    DWORD dwOemId;
    struct {
      WORD wProcessorArchitecture;
      WORD wReserved;
    };
  };
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;

// The machine's processor architecture (from the kernel), page size and
// processor count. The process runs natively, so both calls agree.
ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);
ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo);

// There is no Windows system directory here: 0 with ERROR_PATH_NOT_FOUND.
ZPLATFORM_EXTERN_C ZPLATFORM_API UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);

// A process of this machine never runs under WOW64: FALSE for the calling
// process (its pseudo handle or GetCurrentProcess()); another handle fails
// with ERROR_INVALID_HANDLE.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI IsWow64Process(HANDLE hProcess, PBOOL Wow64Process);

#define SM_SERVERR2 89

// System metrics: 0 for every index, as for a metric the system does not have.
ZPLATFORM_EXTERN_C ZPLATFORM_API int WINAPI GetSystemMetrics(int nIndex);
