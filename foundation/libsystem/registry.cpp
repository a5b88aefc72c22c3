/*
 * Wraps registry handles in RegistryKey and turns stored values into RegistryValue. Names and
 * paths travel as UTF-8 and are converted to UTF-16 for the wide API. open passes the key's extra
 * access bits on to the child. read_value asks for the size, then the bytes, and hands them to
 * CreateRegistryValue, which decodes them by type into the variant; read_string keeps only the
 * string alternative.
 */
#include "foundation/libsystem/registry.h"

#include <cstring>

#include "foundation/babel/utf16le.h"
#include "foundation/liberror/system_exception.h"
#include "foundation/liblog/logger.h"
#include "foundation/libsystem/split.h"

namespace libsystem::registry {

namespace {

// Compared by value, so any handle equal to one of these roots is treated as a root.
bool IsPredefined(HKEY key) {
  return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS ||
         key == HKEY_CURRENT_CONFIG;
}

std::u16string ToUtf16(std::string_view text) { return babel::to_utf16le(text.data(), text.size(), "UTF-8"); }

std::string ToUtf8(std::u16string_view text) { return babel::from_utf16le(text.data(), text.size(), "UTF-8"); }

// The bytes as UTF-16 units, without one terminating NUL.
std::u16string Units(const std::vector<std::uint8_t>& bytes) {
  // An odd last byte is lost in the halving. Example: the bytes of "A" followed by two zero bytes
  // make "A" plus a NUL, and the pop leaves "A"; only one NUL is removed.
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  if (!units.empty() && units.back() == u'\0') units.pop_back();
  return units;
}

// The first bytes as a little-endian number; missing bytes count as zero.
template <typename Number>
Number LittleEndian(const std::vector<std::uint8_t>& bytes) {
  Number number = 0;
  for (std::size_t i = 0; i < sizeof(Number) && i < bytes.size(); ++i)
    number |= static_cast<Number>(bytes[i]) << (8 * i);
  return number;
}

}  // namespace

RegistryValue CreateRegistryValue(DWORD type, std::vector<std::uint8_t> bytes) {
  RegistryValue value;
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      value.type = type;
      value.data = ToUtf8(Units(bytes));
      break;
    case REG_MULTI_SZ: {
      value.type = type;
      const std::u16string units = Units(bytes);
      std::vector<std::string> strings;
      // Empty pieces are dropped, so neither the list's closing NUL nor an empty string inside the
      // list adds an entry. For example, "a\0b\0\0" becomes "a\0b\0" after Units and then {"a",
      // "b"}.
      for (const auto piece : split(std::u16string_view(units), u'\0')) strings.push_back(ToUtf8(piece));
      value.data = std::move(strings);
      break;
    }
    case REG_DWORD:
      value.type = type;
      value.data = LittleEndian<std::uint32_t>(bytes);
      break;
    case REG_QWORD:
      value.type = type;
      value.data = LittleEndian<std::uint64_t>(bytes);
      break;
    case REG_BINARY:
      value.type = type;
      value.data = std::move(bytes);
      break;
    default:
      LIBLOG(liblog::kWarn, "libsystem::registry::CreateRegistryValue") << "Unhandled registry value type: " << type;
      // Any other type keeps its raw bytes under the marker type 255.
      value.type = 255;
      value.data = std::move(bytes);
      break;
  }
  return value;
}

RegistryKey::RegistryKey(RegistryKey&& other) noexcept : access(other.access), handle(other.handle) {
  // The source loses its handle, so its destructor closes nothing.
  other.handle = nullptr;
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  if (this != &other) {
    // The handle held so far is closed before the other key's handle is taken.
    close();
    access = other.access;
    handle = other.handle;
    other.handle = nullptr;
  }
  return *this;
}

void RegistryKey::close() {
  if (handle != nullptr && !IsPredefined(handle)) RegCloseKey(handle);
  handle = nullptr;
}

RegistryKey RegistryKey::open(std::string_view path, bool write) const {
  const std::u16string wide = ToUtf16(path);
  HKEY opened = nullptr;
  const LSTATUS status =
      RegOpenKeyExW(handle, platform::as_wide(wide.c_str()), 0, (write ? KEY_ALL_ACCESS : KEY_READ) | access, &opened);
  // A missing sub-key is not an error here; reads on the returned null-handle key fail later.
  if (status == ERROR_FILE_NOT_FOUND) return RegistryKey(access, nullptr);
  if (status != ERROR_SUCCESS) throw liberror::SystemException(status, "RegOpenKeyExW");
  return RegistryKey(access, opened);
}

std::optional<RegistryValue> RegistryKey::read_value(std::string_view name) const {
  const std::u16string wide = ToUtf16(name);
  DWORD type = 0;
  DWORD size = 0;
  // The first query has no buffer and only fills in the type and the size.
  const LSTATUS status = RegQueryValueExW(handle, platform::as_wide(wide.c_str()), nullptr, &type, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (status != ERROR_SUCCESS) throw liberror::SystemException(status, "RegQueryValueExW");
  std::vector<std::uint8_t> bytes(size, 0);
  // The second query can still fail, for example when the value grew in between. That gives none
  // rather than an exception, and the resize keeps only the bytes written.
  if (RegQueryValueExW(handle, platform::as_wide(wide.c_str()), nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  bytes.resize(size);
  return CreateRegistryValue(type, std::move(bytes));
}

std::optional<std::string> RegistryKey::read_string(std::string_view name) const {
  auto value = read_value(name);
  if (!value || !std::holds_alternative<std::string>(value->data)) return std::nullopt;
  return std::get<std::string>(std::move(value->data));
}

}  // namespace libsystem::registry
