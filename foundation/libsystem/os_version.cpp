/*
 * Describes the running Windows. os_version gathers facts into a WindowsFacts: kernel32.dll's
 * product version from the system directory, the processor architecture, and the server, suite and
 * service-pack answers from single-field VerifyVersionInfoW probes. describe then turns these
 * facts into an OsVersion, with NameOf choosing the name and edition. The R2 metric, the product
 * edition and the bitness are held as functions, so that only the branches needing them query the
 * system. Two kernel32 entry points are looked up at static initialisation and may be null, in
 * which case the code falls back or logs.
 */
#include "foundation/libsystem/os_version.h"

#include <vector>

#include "foundation/liberror/system_exception.h"
#include "foundation/liblog/logger.h"
#include "foundation/libsystem/file_version.h"
#include "foundation/libsystem/libsystem_exception.h"
#include "foundation/libsystem/this_process.h"
#include "platform/libloaderapi.h"
#include "platform/sysinfoapi.h"
#include "platform/win_error.h"
#include "platform/winver.h"

namespace libsystem::environment {
namespace {

using GetNativeSystemInfoFunction = void(WINAPI*)(LPSYSTEM_INFO);
using GetProductInfoFunction = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, PDWORD);

// Optional on the system: looked up once while the module loads.
const GetNativeSystemInfoFunction get_native_system_info = reinterpret_cast<GetNativeSystemInfoFunction>(
    reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetNativeSystemInfo")));
// Null when kernel32 does not export GetProductInfo; GetProductInfo below checks for this before
// every call.
const GetProductInfoFunction get_product_info = reinterpret_cast<GetProductInfoFunction>(
    reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetProductInfo")));

constexpr const char* kOsVersion = "libsystem::environment::os_version";

// Reads GetLastError at once, so it has to be called right after the failing call, before another
// system call can overwrite the error.
void LogLastError(const char* function, const char* context) {
  LIBLOG(liblog::kWarn, function) << liberror::SystemException(static_cast<int>(GetLastError()), context).what();
}

struct ProductEditionName {
  DWORD product_type;
  const char* edition;
};

// Searched by a linear scan; two product types can share an edition text, as 4 and 10 do.
constexpr ProductEditionName kProductEditions[] = {
    {1, "Ultimate Edition"},
    {2, "Home Basic Edition"},
    {3, "Home Premium Edition"},
    {4, "Enterprise Edition"},
    {6, "Business Edition"},
    {7, "Standard Edition"},
    {8, "Datacenter Edition"},
    {9, "Small Business Server"},
    {10, "Enterprise Edition"},
    {11, "Starter Edition"},
    {12, "Datacenter Edition (core installation)"},
    {13, "Standard Edition (core installation)"},
    {14, "Enterprise Edition (core installation)"},
    {15, "Enterprise Edition for Itanium-based Systems"},
    {17, "Web Server Edition"},
    {18, "Cluster Server Edition"},
    {25, "Small Business Server Premium Edition"},
    {48, "Professional"},
};

// Any other product type has no edition.
std::string ProductEdition(DWORD product_type) {
  for (const auto& row : kProductEditions)
    if (row.product_type == product_type) return row.edition;
  return {};
}

// The library's product edition helper.
std::string GetProductInfo(DWORD major, DWORD minor) {
  constexpr const char* kFunction = "libsystem::environment::GetProductInfo";
  if (get_product_info == nullptr) {
    LIBLOG(liblog::kWarn, kFunction) << "Unable to load GetProductInfoFunction";
    return {};
  }
  DWORD product_type = 0;
  // The OS major and minor are passed as given and the service-pack numbers as 0; a false return
  // logs the last error and yields an empty edition.
  if (!get_product_info(major, minor, 0, 0, &product_type)) {
    LogLastError(kFunction, "GetProductInfo");
    return {};
  }
  return ProductEdition(product_type);
}

// Asks whether the running system matches one field. fill sets that field of an otherwise zeroed
// OSVERSIONINFOEXW, and the condition mask applies condition to the single type_mask bit. For
// example, Verify(VER_SERVICEPACKMAJOR, VER_EQUAL, ..., 2) is true only on service pack 2.
bool Verify(DWORD type_mask, BYTE condition, void (*fill)(OSVERSIONINFOEXW&, WORD), WORD value) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  fill(info, value);
  return VerifyVersionInfoW(&info, type_mask, VerSetConditionMask(0, type_mask, condition)) != FALSE;
}

bool IsServer() {
  // Anything that is not a workstation counts as a server, domain controllers included.
  return !Verify(
      VER_PRODUCT_TYPE, VER_EQUAL, [](OSVERSIONINFOEXW& info, WORD) { info.wProductType = VER_NT_WORKSTATION; }, 0);
}

WORD Suite() {
  // VER_AND is true when all bits of the mask are set, so the first listed bit the system has
  // wins. Datacenter is tried before enterprise, and 0 means none of the eight was found.
  for (WORD suite : {VER_SUITE_BLADE, VER_SUITE_COMPUTE_SERVER, VER_SUITE_DATACENTER, VER_SUITE_ENTERPRISE,
                     VER_SUITE_EMBEDDEDNT, VER_SUITE_PERSONAL, VER_SUITE_STORAGE_SERVER, VER_SUITE_WH_SERVER}) {
    if (Verify(
            VER_SUITENAME, VER_AND, [](OSVERSIONINFOEXW& info, WORD value) { info.wSuiteMask = value; }, suite))
      return suite;
  }
  return 0;
}

std::optional<int> ServicePack() {
  // Service packs 0 to 3 are probed for equality in turn; 4 or higher gives none.
  for (WORD major = 0; major <= 3; ++major) {
    if (Verify(
            VER_SERVICEPACKMAJOR, VER_EQUAL, [](OSVERSIONINFOEXW& info, WORD value) { info.wServicePackMajor = value; },
            major))
      return major;
  }
  return std::nullopt;
}

struct NameAndEdition {
  std::string name;
  std::string edition;
};

std::optional<NameAndEdition> NameOf(const details::WindowsFacts& facts) {
  const auto major = facts.version.major;
  const auto minor = facts.version.minor;
  const auto build = facts.version.build;
  const bool server = facts.server;
  const auto suite = facts.suite;
  // Major 10 covers both workstations and servers, told apart by build: a workstation at build
  // 22000 or above is Windows 11, and a server at 17763 is Server 2019.
  if (major == 10) {
    std::string name;
    if (server)
      name = build >= 20348 ? "Windows Server 2022" : build >= 17763 ? "Windows Server 2019" : "Windows Server 2016";
    else
      name = build >= 22000 ? "Windows 11" : "Windows 10";
    return NameAndEdition{name, facts.product_edition()};
  }
  // Every major from 6 up other than 10 lands here and is named by its minor alone; minor 0, or
  // any minor above 3, gives Vista or Server 2008.
  if (major >= 6) {
    std::string name;
    switch (minor) {
      case 1:
        name = server ? "Windows Server 2008 R2" : "Windows 7";
        break;
      case 2:
        name = server ? "Windows Server 2012" : "Windows 8";
        break;
      case 3:
        name = server ? "Windows Server 2012 R2" : "Windows 8.1";
        break;
      default:
        name = server ? "Windows Server 2008" : "Windows Vista";
        break;
    }
    return NameAndEdition{name, facts.product_edition()};
  }
  // Majors below 5 have no name, and describe reports such a system as unknown.
  if (major != 5) return std::nullopt;
  if (minor == 0) {
    std::string edition = "Professional";
    if (server)
      edition = suite == VER_SUITE_ENTERPRISE   ? "Advanced Server"
                : suite == VER_SUITE_DATACENTER ? "Datacenter Server"
                                                : "Server";
    return NameAndEdition{"Windows 2000", edition};
  }
  // XP's edition follows the suite whether or not the server flag is set.
  if (minor == 1) {
    return NameAndEdition{"Windows XP", suite == VER_SUITE_EMBEDDEDNT ? "Embedded"
                                        : suite == VER_SUITE_PERSONAL ? "Home Edition"
                                                                      : "Professional"};
  }
  // Minors above 2 of major 5 are unknown as well.
  if (minor != 2) return std::nullopt;
  std::string name;
  // The name checks run in order, so server_r2 is asked on every 5.2 system; a workstation on
  // AMD64 is named XP x64.
  if (facts.server_r2())
    name = "Windows Server 2003 R2";
  else if (suite == VER_SUITE_STORAGE_SERVER)
    name = "Windows Storage Server 2003";
  else if (suite == VER_SUITE_WH_SERVER)
    name = "Windows Home Server";
  else if (!server && facts.processor == PROCESSOR_ARCHITECTURE_AMD64)
    name = "Windows XP Professional x64 Edition";
  else
    name = "Windows Server 2003";
  // A workstation gets no edition, and an Itanium server outside the enterprise and datacenter
  // suites gets an empty one too.
  std::string edition;
  if (server) {
    if (facts.processor == PROCESSOR_ARCHITECTURE_IA64) {
      edition = suite == VER_SUITE_ENTERPRISE   ? "Enterprise Edition for Itanium-based Systems"
                : suite == VER_SUITE_DATACENTER ? "Datacenter Edition for Itanium-based Systems"
                                                : "";
    } else if (facts.processor == PROCESSOR_ARCHITECTURE_AMD64) {
      edition = suite == VER_SUITE_DATACENTER   ? "Datacenter x64 Edition"
                : suite == VER_SUITE_ENTERPRISE ? "Enterprise x64 Edition"
                                                : "Standard x64 Edition";
    } else {
      edition = suite == VER_SUITE_DATACENTER       ? "Datacenter Edition"
                : suite == VER_SUITE_ENTERPRISE     ? "Enterprise Edition"
                : suite == VER_SUITE_BLADE          ? "Web Edition"
                : suite == VER_SUITE_COMPUTE_SERVER ? "Compute Cluster Edition"
                                                    : "Standard Edition";
    }
  }
  return NameAndEdition{name, edition};
}

}  // namespace

std::u16string system_directory() {
  constexpr const char* kFunction = "libsystem::environment::system_directory";
  // A call with no buffer returns the size needed including the terminating NUL, while the second
  // call returns the characters copied without it. For a 19-character path, needed is 20 and
  // copied is 19, so the resize drops the NUL.
  const UINT needed = GetSystemDirectoryW(nullptr, 0);
  if (needed == 0) {
    LogLastError(kFunction, "GetSystemDirectoryW");
    return {};
  }
  std::u16string buffer(needed, u'\0');
  const UINT copied = GetSystemDirectoryW(platform::as_wide(buffer.data()), needed);
  if (copied == 0) {
    LogLastError(kFunction, "GetSystemDirectoryW");
    return {};
  }
  // A return above the buffer size is the size now needed, so the buffer was too small; the result
  // is dropped with a warning and not retried.
  if (copied > needed) {
    LIBLOG(liblog::kWarn, kFunction) << LibsystemException(errors::kBufferTooSmall).what();
    return {};
  }
  buffer.resize(copied);
  return buffer;
}

OsVersion os_version() {
  details::WindowsFacts facts;
  const std::u16string directory = system_directory();
  if (!directory.empty()) facts.version = file::version(directory + u"\\kernel32.dll");
  SYSTEM_INFO system{};
  // GetNativeSystemInfo reports the machine's own architecture even to a 32-bit process under
  // WOW64; GetSystemInfo is the fallback where it is absent.
  if (get_native_system_info != nullptr)
    get_native_system_info(&system);
  else
    GetSystemInfo(&system);
  facts.processor = system.wProcessorArchitecture;
  facts.server = IsServer();
  facts.suite = Suite();
  facts.service_pack = ServicePack();
  facts.server_r2 = [] { return GetSystemMetrics(SM_SERVERR2) != 0; };
  // Captures the local facts by reference, so it is valid only until os_version returns; describe
  // calls it before then.
  facts.product_edition = [&facts] { return GetProductInfo(facts.version.major, facts.version.minor); };
  // A 64-bit process runs on a 64-bit system; a 32-bit one does under WOW64.
  facts.bitness = [] { return sizeof(void*) == 8 || this_process::is_wow_64() ? 64 : 32; };
  return details::describe(facts);
}

namespace details {

// On a known system the name is built from the name, edition, service pack and bitness. "Windows
// 7" with "Ultimate Edition", pack 1 and 64 bits gives "Windows 7 Ultimate Edition Service Pack 1
// 64-bit". Pack 0 leaves service_pack empty and adds nothing to the name.
OsVersion describe(const WindowsFacts& facts) {
  OsVersion result;
  result.platform = "Windows NT";
  const auto named = NameOf(facts);
  if (!named) {
    // For an unknown system only platform is filled in, and bitness is never asked.
    LIBLOG(liblog::kWarn, kOsVersion) << "unknown windows system: " << facts.version.to_string();
    return result;
  }
  result.bitness = facts.bitness();
  result.version = facts.version.to_string();
  result.edition = named->edition;
  result.name = named->name;
  if (!result.edition.empty()) result.name.append(" ").append(result.edition);
  if (facts.service_pack && *facts.service_pack >= 1 && *facts.service_pack <= 3) {
    result.service_pack = *facts.service_pack;
    result.name.append(" Service Pack ").append(std::to_string(*facts.service_pack));
  }
  result.name.append(" ").append(std::to_string(result.bitness)).append("-bit");
  return result;
}

}  // namespace details

}  // namespace libsystem::environment
