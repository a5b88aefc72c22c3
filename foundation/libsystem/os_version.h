#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/libsystem/version.h"

namespace libsystem::environment {

// The running Windows, as the telemetry describes the machine.
struct OsVersion {
  std::string platform;      // always "Windows NT"
  std::string version;       // kernel32.dll's product version; empty for an unknown system
  std::string name;          // "Windows 10 Professional 64-bit"; empty for an unknown system
  std::int32_t bitness = 0;  // 64 or 32; 0 for an unknown system
  std::string edition;
  std::optional<std::int32_t> service_pack;  // 1 to 3
};

// The system directory; empty (and a warning logged) when unavailable.
std::u16string system_directory();

// Queries the system afresh on every call; never throws but for memory. A
// system it cannot name is described as {"Windows NT", "", "", 0, "", none}.
OsVersion os_version();

namespace details {

// What the description is made of.
struct WindowsFacts {
  Version version;                               // only major, minor and build count
  std::uint16_t processor = 0;                   // PROCESSOR_ARCHITECTURE_*
  bool server = false;                           // not a workstation
  std::uint16_t suite = 0;                       // the first suite found, in the order of the checks
  std::optional<int> service_pack;               // the major number matched, 0 to 3
  std::function<bool()> server_r2;               // asked for 5.2 only
  std::function<std::string()> product_edition;  // asked for 6.0 and later
  std::function<std::int32_t()> bitness;         // asked for a known system only
};

OsVersion describe(const WindowsFacts& facts);

}  // namespace details

}  // namespace libsystem::environment
