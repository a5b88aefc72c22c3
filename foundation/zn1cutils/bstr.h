#pragma once

#include <string>

#include "platform/win_types.h"

namespace zn1cutils {

// The UTF-8 text of a BSTR's SysStringLen units (embedded NULs included); a
// null BSTR gives the empty text. Errors as utf16_to_utf8.
std::string bstr_to_utf8(const OLECHAR* bstr);

}  // namespace zn1cutils
