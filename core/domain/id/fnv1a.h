#pragma once

#include <cstdint>
#include <string_view>

namespace core::zendra::id {

// 32-bit FNV-1a over the bytes of a text: the hash of every identifier.
constexpr std::uint32_t Fnv1a(std::string_view text, std::uint32_t hash = 0x811C9DC5u) {
  for (unsigned char byte : text) {
    hash ^= byte;
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace core::zendra::id
