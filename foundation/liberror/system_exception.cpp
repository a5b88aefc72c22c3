/*
 * SystemException gets its message from SystemMessage. SystemMessage asks the system for the
 * English text, cuts one line end with StripLineEnd and then cuts at the first NUL.
 */
#include "foundation/liberror/system_exception.h"

#include <cstring>
#include <utility>

#include "platform/win_error.h"

namespace liberror {

std::string SystemMessage(int code) {
  LPSTR buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates `buffer`, and every path below frees it with
  // LocalFree.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                      static_cast<DWORD>(code), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                      reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) {
    if (buffer != nullptr) LocalFree(buffer);
    // An empty message makes Compose leave out the " " + message part.
    return {};
  }
  // The text is copied before LocalFree because the view points into the system's buffer.
  std::string message(details::StripLineEnd(std::string_view(buffer, length)));
  LocalFree(buffer);
  message.resize(std::strlen(message.c_str()));  // up to the first NUL
  return message;
}

namespace details {

// Only one line end goes: "Access is denied.\r\n" becomes "Access is denied.", and "x\r\r" becomes
// "x\r".
std::string_view StripLineEnd(std::string_view text) {
  if (text.empty()) return text;
  if (text.back() == '\n') {
    text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  } else if (text.back() == '\r') {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace details

SystemException::SystemException(int code, std::string context)
    : Exception("WIN32", code, std::move(context), SystemMessage(code), std::string()) {}

}  // namespace liberror
