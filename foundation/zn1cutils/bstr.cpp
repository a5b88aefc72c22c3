/*
 * Converts a BSTR to UTF-8 using its stored length rather than its first NUL.
 */
#include "foundation/zn1cutils/bstr.h"

#include "foundation/zn1cutils/encoding.h"
#include "platform/oleauto.h"

namespace zn1cutils {

std::string bstr_to_utf8(const OLECHAR* bstr) {
  BSTR text = const_cast<BSTR>(bstr);
  return utf16_to_utf8(platform::as_u16(text), SysStringLen(text));
}

}  // namespace zn1cutils
