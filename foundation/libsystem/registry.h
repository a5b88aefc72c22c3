#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/winreg.h"

namespace libsystem::registry {

// A value as read: its registry type (255 for a type the reader does not
// handle) and its data.
struct RegistryValue {
  DWORD type = 255;
  std::variant<std::uint32_t, std::uint64_t, std::vector<std::uint8_t>, std::string, std::vector<std::string>> data;
};

// An open registry key that owns its handle; the predefined roots are never
// closed. Keys are moved, never copied. `access` holds the extra access bits
// (such as KEY_WOW64_64KEY) that every key opened below it inherits.
class RegistryKey {
 public:
  RegistryKey(REGSAM access, HKEY handle) : access(access), handle(handle) {}
  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() { close(); }

  static RegistryKey local_machine(REGSAM access) { return RegistryKey(access, HKEY_LOCAL_MACHINE); }

  // The sub-key for reading or writing; a key with a null handle when it does
  // not exist. Other failures throw liberror::SystemException "RegOpenKeyExW".
  RegistryKey open(std::string_view path, bool write) const;

  // The value, or none when it does not exist (or changed between the size
  // and the data queries). A failing size query throws
  // liberror::SystemException "RegQueryValueExW".
  std::optional<RegistryValue> read_value(std::string_view name) const;

  // The value when it is a string (REG_SZ or REG_EXPAND_SZ), else none.
  std::optional<std::string> read_string(std::string_view name) const;

  // Closes the handle (not a predefined root); the handle is null afterwards.
  void close();

  REGSAM access;
  HKEY handle;
};

// The value read from a type and the stored bytes.
RegistryValue CreateRegistryValue(DWORD type, std::vector<std::uint8_t> bytes);

}  // namespace libsystem::registry
