#pragma once

// Model integers bound for a closed enum field of a message. The generated
// setters assert in a debug build on a value the enum lacks and would
// otherwise send it, so every such write goes through ToClosedEnum first.

#include <cstdint>

namespace core::zendra::content {

// Raises core::utils::exception::Exception E_UNSUPPORTED_ENUM_VALUE with the
// value in decimal as its details.
[[noreturn]] void ThrowUnsupportedEnumInt(std::int32_t value);

// The value as the message's enum, after the enum's generated _IsValid check:
//   message.set_type(ToClosedEnum<OrganizationType>(type, OrganizationType_IsValid));
template <typename Enum>
Enum ToClosedEnum(std::int32_t value, bool (*isValid)(int)) {
  if (!isValid(value)) ThrowUnsupportedEnumInt(value);
  return static_cast<Enum>(value);
}

}  // namespace core::zendra::content
