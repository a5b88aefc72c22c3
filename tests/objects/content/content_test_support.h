#pragma once

// What the content object tests share: the errors the host sees and VARIANTs
// of the types that no Arg constructor makes.

#include <cstring>
#include <string>
#include <string_view>

#include "platform/atl/atlcomcli.h"
#include "platform/oleauto.h"

namespace content_test {

constexpr HRESULT kReadOnly = static_cast<HRESULT>(0x800406B2u);
constexpr HRESULT kWrongVariantType = static_cast<HRESULT>(0x800406B4u);
constexpr HRESULT kUnsupportedEnumValue = static_cast<HRESULT>(0x800405F8u);
constexpr char16_t kReadOnlyText[] = u"Объект доступен только для чтения";
// The DATE of 0001-01-01: what a date never set, or before 1970, reads.
constexpr double kNoDate = -693593.0;
// 2024-03-01 12:30:15 and 1950-06-01.
constexpr double kAfter1970 = 45352.521006944444;
constexpr double kBefore1970 = 18415.0;

inline ATL::CComVariant Typed(VARTYPE type) {
  ATL::CComVariant value;
  std::memset(static_cast<VARIANT*>(&value), 0, sizeof(VARIANT));  // a zero DECIMAL, a null object
  value.vt = type;
  return value;
}

inline ATL::CComVariant Date(double date) {
  ATL::CComVariant value(date);
  value.vt = VT_DATE;
  return value;
}

inline bool EndsWith(std::u16string_view text, std::u16string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The trace of a case: the member names, with other letters as "?".
inline std::string Ascii(std::u16string_view text) {
  std::string narrow;
  for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

constexpr HRESULT kStodFailure = static_cast<HRESULT>(0x800405E8u);

}  // namespace content_test
