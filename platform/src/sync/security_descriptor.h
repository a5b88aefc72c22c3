#pragma once

#include <cstdint>

namespace zplatform::sync {

// What ConvertStringSecurityDescriptorToSecurityDescriptorW hands out.
struct SecurityDescriptor {
  static constexpr std::uint32_t kMagic = 0x5A534443;  // "ZSDC"
  std::uint32_t magic = kMagic;
  // Everyone or anonymous logons may open the object (an allowing ACE for
  // them, or no DACL at all).
  bool world_access = false;
};

// The descriptor behind the pointer, or nullptr when it is not one of ours.
const SecurityDescriptor* AsSecurityDescriptor(const void* pointer);

}  // namespace zplatform::sync
