#pragma once

#include <string>
#include <string_view>

#include "foundation/liberror/exception.h"

namespace liberror {

// A failed system call: tag "WIN32", the system's error code (a Win32 code or
// a failed HRESULT), the call's name as context and the system's English text
// for the code as message (empty when the system has none). Raise it right
// after the failing call: `throw SystemException(GetLastError(), "CreateFile")`.
class SystemException : public Exception {
 public:
  SystemException(int code, std::string context);
};

// The system's English text for `code` without its trailing line end, or an
// empty text when the system has none.
std::string SystemMessage(int code);

namespace details {
// Drops one trailing line end of a system text: "\r\n", a lone "\n" (a "\r"
// before it goes only when something precedes it) or a lone "\r".
std::string_view StripLineEnd(std::string_view text);
}  // namespace details

}  // namespace liberror
