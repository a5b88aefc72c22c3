/*
 * Parses dotted version text into Version's four fields and formats them back.
 */
#include "foundation/libsystem/version.h"

#include "foundation/libsystem/libsystem_exception.h"
#include "foundation/libsystem/split.h"

namespace libsystem {

Version Version::parse(std::string_view text) {
  Version version;
  // Pointers to the fields let the loop fill them by piece index; split drops empty pieces, so
  // "1..2" gives major 1 and minor 2.
  std::uint32_t* const parts[] = {&version.major, &version.minor, &version.build, &version.revision};
  const auto pieces = split(text, '.');
  for (std::size_t i = 0; i < pieces.size() && i < 4; ++i) {
    std::uint32_t number = 0;
    for (const char c : pieces[i]) {
      if (c < '0' || c > '9') throw LibsystemException(errors::kInvalidVersionString);
      number = number * 10u + static_cast<std::uint32_t>(c - '0');  // wraps modulo 2^32
    }
    *parts[i] = number;
  }
  return version;
}

std::string Version::to_string() const {
  return std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(build) + '.' +
         std::to_string(revision);
}

}  // namespace libsystem
