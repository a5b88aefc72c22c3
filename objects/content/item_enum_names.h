#pragma once

// The two enumerated fields of goods lines, shown to the host by name: the
// VAT rate and the kind of the line.

#include <cstdint>
#include <string>

#include "platform/oleauto.h"

// The name of the code, or the empty text for a code without one.
std::string TaxRateText(std::int32_t code);
std::string ItemMarkText(std::int32_t code);

// The code whose name equals the text byte for byte; E_UNSUPPORTED_ENUM_VALUE
// with the text as details otherwise.
std::int32_t TaxRateFromBstr(BSTR name);
std::int32_t ItemMarkFromBstr(BSTR name);
