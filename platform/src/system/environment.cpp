/*
 * Reads and writes process environment variables for the Windows-style calls, converting between
 * UTF-16 and UTF-8 at the boundary. Reads and writes here hold environment_mutex.
 * ExpandEnvironmentText resolves each %NAME% through the same locked read.
 */
#include "environment.h"

#include <cstdlib>
#include <mutex>

#include "platform/processenv.h"
#include "platform/win_error.h"
#include "utf16.h"

namespace zplatform {

namespace {

// getenv and setenv must not run at once; the layer's own calls take turns.
std::mutex environment_mutex;

}  // namespace

std::optional<std::u16string> EnvironmentVariable(std::u16string_view name) {
  const std::string key = ToUtf8(name);
  // The value is converted while the lock is held, because a later setenv may replace the string
  // that getenv points to.
  std::lock_guard lock(environment_mutex);
  const char* value = std::getenv(key.c_str());
  if (value == nullptr) return std::nullopt;
  return ToUtf16(value);
}

std::u16string ExpandEnvironmentText(std::u16string_view text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto open = text.find(u'%', i);
    if (open == std::u16string_view::npos) break;
    // Example with X unset: "%X%%HOME%" keeps "%X". The empty name between the second and third
    // '%' keeps "%", and the last pair is replaced by HOME's value. A '%' with no partner is
    // copied as is.
    const auto close = text.find(u'%', open + 1);
    if (close == std::u16string_view::npos) break;
    out.append(text.substr(i, open - i));
    const auto name = text.substr(open + 1, close - open - 1);
    const auto value = name.empty() ? std::nullopt : EnvironmentVariable(name);
    if (value) {
      out.append(*value);
      i = close + 1;
    } else {
      // Not a reference: keep the first '%' and look again from the second.
      out.append(text.substr(open, close - open));
      i = close;
    }
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace zplatform

using zplatform::ToUtf16;
using zplatform::ToUtf8;
using zplatform::Utf16Length;

ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
  if (lpName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto value = zplatform::EnvironmentVariable(std::u16string_view(lpName, Utf16Length(lpName)));
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const auto length = static_cast<DWORD>(value->size());
  // A missing or short buffer is left untouched, and the size needed with the terminator is
  // returned: for "abc", nSize 3 returns 4, while nSize 4 copies the value and returns 3.
  if (lpBuffer == nullptr || nSize <= length) return length + 1;
  value->copy(lpBuffer, value->size());
  lpBuffer[length] = u'\0';
  if (length == 0) SetLastError(ERROR_SUCCESS);  // tells an empty value from a failure
  return length;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
  if (lpName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string name = ToUtf8(std::u16string_view(lpName, Utf16Length(lpName)));
  // Empty names and names containing '=' are refused before setenv sees them; a null value removes
  // the variable instead.
  if (name.empty() || name.find('=') != std::string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(zplatform::environment_mutex);
  const int result = lpValue == nullptr
                         ? ::unsetenv(name.c_str())
                         : ::setenv(name.c_str(), ToUtf8(std::u16string_view(lpValue, Utf16Length(lpValue))).c_str(), 1);
  // Any setenv or unsetenv failure is reported as out of memory.
  if (result != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}
