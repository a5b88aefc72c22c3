/*
 * Answers Windows system and version queries from POSIX sources where one exists and with fixed
 * values elsewhere. Both system info calls share Fill, which takes the architecture from uname and
 * the page size and processor count from sysconf. The remaining calls return constant results.
 */
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/sysinfoapi.h"
#include "platform/win_error.h"
#include "platform/winver.h"

namespace {

WORD Architecture() {
  utsname name{};
  if (::uname(&name) != 0) return PROCESSOR_ARCHITECTURE_UNKNOWN;
  const std::string machine = name.machine;
  // Order matters: "aarch64" and "arm64" are tested before the "arm" prefix check, which would
  // otherwise catch "arm64".
  if (machine == "x86_64" || machine == "amd64") return PROCESSOR_ARCHITECTURE_AMD64;
  if (machine == "aarch64" || machine == "arm64") return PROCESSOR_ARCHITECTURE_ARM64;
  if (machine == "ia64") return PROCESSOR_ARCHITECTURE_IA64;
  if (machine.rfind("arm", 0) == 0) return PROCESSOR_ARCHITECTURE_ARM;
  // Matches four-character names shaped like i?86, such as "i386" or "i686".
  if (machine.size() == 4 && machine[0] == 'i' && machine.compare(2, 2, "86") == 0) return PROCESSOR_ARCHITECTURE_INTEL;
  return PROCESSOR_ARCHITECTURE_UNKNOWN;
}

void Fill(LPSYSTEM_INFO info) {
  if (info == nullptr) return;
  // Zeroing first leaves every field not set below at 0, including the mask the loop builds up.
  std::memset(info, 0, sizeof(*info));
  info->wProcessorArchitecture = Architecture();
  const long page = ::sysconf(_SC_PAGESIZE);
  info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
  info->dwAllocationGranularity = 65536;
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(0x10000));
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(0x7FFFFFFEFFFFull));
  const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  info->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
  // One bit per online processor, capped at 64, so six processors give a mask of 0x3F.
  for (DWORD i = 0; i < info->dwNumberOfProcessors && i < 64; ++i)
    info->dwActiveProcessorMask |= static_cast<DWORD_PTR>(1) << i;
}

}  // namespace

ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) { Fill(lpSystemInfo); }

ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo) { Fill(lpSystemInfo); }

ZPLATFORM_EXTERN_C ZPLATFORM_API UINT WINAPI GetSystemDirectoryW(LPWSTR, UINT) {
  SetLastError(ERROR_PATH_NOT_FOUND);
  return 0;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI IsWow64Process(HANDLE hProcess, PBOOL Wow64Process) {
  // Only the current-process pseudo handle, -1, is accepted.
  if (hProcess != reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (Wow64Process == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  *Wow64Process = FALSE;
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API int WINAPI GetSystemMetrics(int) { return 0; }

ZPLATFORM_EXTERN_C ZPLATFORM_API ULONGLONG WINAPI VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask,
                                                                      BYTE Condition) {
  // Each type bit owns a three-bit slot at bit * 3; TypeMask 0x2 with Condition 3 replaces bits 3
  // to 5 with 3, which adds 0x18 to an empty mask.
  const BYTE condition = Condition & 7;
  for (int bit = 0; bit < 8; ++bit) {
    if ((TypeMask & (1u << bit)) == 0) continue;
    const int shift = bit * 3;
    ConditionMask = (ConditionMask & ~(7ull << shift)) | (static_cast<ULONGLONG>(condition) << shift);
  }
  return ConditionMask;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation,
                                                                DWORD dwTypeMask, DWORDLONG) {
  if (lpVersionInformation == nullptr || dwTypeMask == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Any well-formed request fails with ERROR_OLD_WIN_VERSION, so every version check reads as not
  // met.
  SetLastError(ERROR_OLD_WIN_VERSION);
  return FALSE;
}
