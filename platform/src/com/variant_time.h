#pragma once

// DATE calendar arithmetic and its text forms for locale 1033
// ("M/D/YYYY h:mm:ss AM"), independent of the process locale.

#include <string>
#include <string_view>

#include "platform/oaidl.h"

namespace platform::com {

// The valid DATE range: 1 January 100 to 31 December 9999.
constexpr double kMinDate = -657434.0;
constexpr double kMaxDate = 2958466.0;  // exclusive

bool IsValidDate(double date);

// Date text: the date alone when the time is midnight, the time alone on
// day 0 (30 December 1899), else both.
std::u16string FormatDate(DATE date);

// Reads "M/D/YYYY", "YYYY-MM-DD" (with "T" or a blank before a time) and
// "h:mm[:ss] [AM|PM]", alone or together. DISP_E_TYPEMISMATCH when the text
// is not a date, DISP_E_OVERFLOW when it is outside the DATE range.
HRESULT ParseDate(std::u16string_view text, DATE* out);

}  // namespace platform::com
