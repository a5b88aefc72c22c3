/*
 * Wraps a system error code in the custom exception. The code is taken from the thread's last
 * error unless it is given, and SystemMessage turns it into "code:text" using the system's message
 * table.
 */
#include "foundation/core/utils/exception/win32_exception.h"

#include "platform/win_error.h"

namespace core::utils::exception {

Win32Exception::Win32Exception(const Error& error) : Win32Exception(error, GetLastError()) {}

Win32Exception::Win32Exception(const Error& error, DWORD code) : CustomException(error), code(code) {}

std::u16string Win32Exception::SystemMessage() const {
  LPWSTR buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its pointer into
  // buffer, which is why buffer's address is passed cast as LPWSTR; LocalFree releases it on every
  // path.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code, 0,
                                      reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) {
    if (buffer != nullptr) LocalFree(buffer);
    return {};
  }
  std::u16string text(platform::as_u16(buffer), length);
  LocalFree(buffer);
  if (text.size() > 2 && text.ends_with(u"\r\n")) text.resize(text.size() - 2);
  std::u16string result;
  // The decimal code comes first, so 5 with its text reads "5:" followed by the text.
  for (char c : std::to_string(code)) result += static_cast<char16_t>(c);
  result += u':';
  result += text;
  return result;
}

}  // namespace core::utils::exception
