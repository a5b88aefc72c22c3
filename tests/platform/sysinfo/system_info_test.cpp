/*
 * Checks what the platform layer reports about the system: module lookup by system library names,
 * processor architecture and counts, and Windows-only facts answered as absent with their error
 * codes. The last test pins down the bit layout that VerSetConditionMask builds.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <string>

#include "platform/libloaderapi.h"
#include "platform/processthreadsapi.h"
#include "platform/sysinfoapi.h"
#include "platform/win_error.h"
#include "platform/winver.h"

namespace {

TEST(SystemInfo, SystemLibraryNamesLeadToTheLayersOwnFunctions) {
  HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  ASSERT_NE(kernel, nullptr);
  // The lookup ignores case and a missing ".dll", and gives the same handle.
  EXPECT_EQ(GetModuleHandleA("kernel32"), kernel);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel, "GetNativeSystemInfo")),
            reinterpret_cast<void*>(&GetNativeSystemInfo));
  // The system has no product type to report.
  EXPECT_EQ(GetProcAddress(kernel, "GetProductInfo"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetModuleHandleA("no-such-library.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(SystemInfo, ReportsThisMachine) {
  SYSTEM_INFO info{};
  GetNativeSystemInfo(&info);
  utsname name{};
  ASSERT_EQ(::uname(&name), 0);
  // Only x86_64 and aarch64 are mapped; on other machines the architecture is left unchecked.
  if (std::string(name.machine) == "x86_64") {
    EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
  }
  if (std::string(name.machine) == "aarch64") {
    EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_ARM64);
  }
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
  EXPECT_GT(info.dwPageSize, 0u);

  // Starting at TRUE shows that IsWow64Process really wrote FALSE.
  BOOL wow64 = TRUE;
  EXPECT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
  EXPECT_FALSE(wow64);
  EXPECT_EQ(GetSystemMetrics(SM_SERVERR2), 0);
}

// Facts that belong to Windows alone are absent here.
TEST(SystemInfo, NoWindowsDirectoryNorVersion) {
  WCHAR buffer[MAX_PATH];
  EXPECT_EQ(GetSystemDirectoryW(buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  version.wProductType = VER_NT_WORKSTATION;
  const ULONGLONG mask = VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL);
  // A product type check fails with ERROR_OLD_WIN_VERSION, while an empty type mask is refused as
  // a bad parameter.
  EXPECT_FALSE(VerifyVersionInfoW(&version, VER_PRODUCT_TYPE, mask));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION));
  EXPECT_FALSE(VerifyVersionInfoW(&version, 0, mask));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(SystemInfo, ConditionMaskKeepsThreeBitsPerType) {
  ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
  // Each condition takes three bits placed by its type: VER_MAJORVERSION at bit 3,
  // VER_MINORVERSION at bit 0 and VER_SERVICEPACKMAJOR at bit 15, with VER_GREATER_EQUAL as 3 and
  // VER_EQUAL as 1.
  EXPECT_EQ(mask, 3ull << 3);
  mask = VerSetConditionMask(mask, VER_MINORVERSION | VER_SERVICEPACKMAJOR, VER_EQUAL);
  EXPECT_EQ(mask, (3ull << 3) | 1ull | (1ull << 15));
  // Setting a type again replaces only its own three bits, here 3 becoming VER_LESS's 4.
  EXPECT_EQ(VerSetConditionMask(mask, VER_MAJORVERSION, VER_LESS), (4ull << 3) | 1ull | (1ull << 15));
}

}  // namespace
