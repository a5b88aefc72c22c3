#include "foundation/libsystem/guid.h"

#include <random>

namespace libsystem {

// The bytes come from the system's random source: an engine seeded from a
// clock reading would give equal identifiers to calls that read the same
// value, and no more than 2^32 different ones.
Guid Guid::generate() {
  thread_local std::random_device source;
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t word = source();
    for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  return Guid(bytes);
}

std::string Guid::to_string(bool braces) const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(38);
  if (braces) text.push_back('{');
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes_[i] >> 4]);
    text.push_back(kHex[bytes_[i] & 0xF]);
  }
  if (braces) text.push_back('}');
  return text;
}

}  // namespace libsystem
