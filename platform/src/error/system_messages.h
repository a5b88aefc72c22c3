#pragma once

// The platform's English texts of the system error codes, as data.

#include <string_view>

#include "platform/win_types.h"

namespace zplatform::error {

struct SystemMessage {
  DWORD code;
  std::string_view text;  // ASCII, ending in "\r\n" as the platform gives it
};

// The text of `code` (a Win32 code or an HRESULT), or an empty view when the
// platform has none. An HRESULT of FACILITY_WIN32 reads as its Win32 code.
std::string_view FindSystemMessage(DWORD code);

}  // namespace zplatform::error
