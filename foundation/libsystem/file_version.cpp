/*
 * Reads a file's version resource through the size, data and root-block queries of the Windows
 * version API. It returns the four 16-bit fields of the product version. Every failing step logs a
 * warning that carries the last system error and returns a default Version.
 */
#include "foundation/libsystem/file_version.h"

#include <vector>

#include "foundation/liberror/system_exception.h"
#include "foundation/liblog/logger.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/win_error.h"
#include "platform/winver.h"

namespace libsystem::file {
namespace {

constexpr const char* kFunction = "libsystem::file::version";

// The SystemException is built only for its message text; it is logged, not thrown.
Version Failed(const char* context) {
  LIBLOG(liblog::kWarn, kFunction) << liberror::SystemException(static_cast<int>(GetLastError()), context).what();
  return {};
}

}  // namespace

Version version(const std::u16string& path) {
  LIBLOG(liblog::kInfo, kFunction) << "path: " << zn1cutils::utf16_to_utf8(path);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(platform::as_wide(path.c_str()), &handle);
  if (size == 0) return Failed("GetFileVersionInfoSize");
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(platform::as_wide(path.c_str()), 0, size, data.data())) return Failed("GetFileVersionInfo");
  void* value = nullptr;
  UINT length = 0;
  // The length check makes sure the root block holds a whole VS_FIXEDFILEINFO before it is cast.
  if (!VerQueryValueW(data.data(), platform::as_wide(u"\\"), &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
    return Failed("VerQueryValue");
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  Version result;
  // Each DWORD packs two fields: a dwProductVersionMS of 0x000A0002 gives major 10 and minor 2.
  result.major = fixed->dwProductVersionMS >> 16;
  result.minor = fixed->dwProductVersionMS & 0xFFFF;
  result.build = fixed->dwProductVersionLS >> 16;
  result.revision = fixed->dwProductVersionLS & 0xFFFF;
  LIBLOG(liblog::kDebug, kFunction) << "version: " << result.to_string();
  return result;
}

}  // namespace libsystem::file
