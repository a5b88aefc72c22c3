// VarBstrCmp over the whole length of both strings (embedded NULs count).
// A null BSTR is the empty string. With LCID 0 the comparison is by code
// unit; with a locale it orders letters without regard to case first and
// puts a lower-case letter before its upper-case form, as a linguistic
// comparison does. Case folding covers Latin and Cyrillic and does not depend
// on the process locale.

#include <string_view>

#include "platform/oleauto.h"

namespace {

char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  return c;
}

int Compare(std::u16string_view a, std::u16string_view b, bool fold) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = fold ? Fold(a[i]) : a[i];
    const char16_t y = fold ? Fold(b[i]) : b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

std::u16string_view View(BSTR b) { return {b == nullptr ? u"" : b, SysStringLen(b)}; }

}  // namespace

HRESULT VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags) {
  const std::u16string_view left = View(bstrLeft);
  const std::u16string_view right = View(bstrRight);
  const bool ignore_case = (dwFlags & NORM_IGNORECASE) != 0;
  int result;
  if (lcid == 0 && !ignore_case) {
    result = Compare(left, right, false);
  } else {
    result = Compare(left, right, true);
    if (result == 0 && !ignore_case) result = -Compare(left, right, false);  // lower case first
  }
  return result < 0 ? VARCMP_LT : result > 0 ? VARCMP_GT : VARCMP_EQ;
}
