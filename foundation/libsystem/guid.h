#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace libsystem {

// A random identifier of 16 bytes, kept in the order its text writes them.
// The default value is the nil identifier (all zero).
class Guid {
 public:
  Guid() = default;
  explicit Guid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

  // A new version-4 identifier (RFC 4122 variant).
  static Guid generate();

  // 36 lower-case characters in groups of 8-4-4-4-12, in braces when asked.
  std::string to_string(bool braces = false) const;

  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

  friend bool operator==(const Guid&, const Guid&) = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace libsystem
