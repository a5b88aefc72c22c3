#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace libsystem {

// A four-part version number.
struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t revision = 0;

  // The first four non-empty pieces between points, missing ones 0, more
  // ignored; each piece decimal digits only (modulo 2^32), else
  // LibsystemException 400 "Invalid version string".
  static Version parse(std::string_view text);

  // All four numbers joined by points: "5.52.0.0".
  std::string to_string() const;

  friend bool operator==(const Version&, const Version&) = default;
};

}  // namespace libsystem
