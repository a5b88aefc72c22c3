#pragma once
// Builds protobuf wire bytes by hand, so that tests check the generated code
// against field numbers and wire types rather than against itself.
#include <cstdint>
#include <string>

namespace wire {

enum Type : uint32_t { Varint = 0, Fixed64 = 1, Len = 2, Fixed32 = 5 };

inline std::string varint(uint64_t v) {
  std::string out;
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
  return out;
}

inline std::string key(uint32_t field, Type type) { return varint((uint64_t{field} << 3) | type); }

// Negative int32 values go on the wire as ten-byte sign-extended varints.
inline std::string vint(uint32_t field, int64_t v) { return key(field, Varint) + varint(static_cast<uint64_t>(v)); }

inline std::string fixed64(uint32_t field, int64_t v) {
  std::string out = key(field, Fixed64);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
  return out;
}

inline std::string fixed32(uint32_t field, int32_t v) {
  std::string out = key(field, Fixed32);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
  return out;
}

inline std::string bytes(uint32_t field, const std::string& v) {
  std::string out = key(field, Len);
  out += varint(v.size());
  out += v;
  return out;
}

}  // namespace wire
