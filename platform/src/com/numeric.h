#pragma once

// Exact number conversions behind VariantChangeType: DECIMAL and CY arithmetic
// on 128-bit integers, rounding half to even as the platform rounds, and the
// text forms of numbers for locale 1033 (point as decimal separator, comma as
// thousands separator), independent of the process locale.

#include <string>
#include <string_view>

#include "platform/oaidl.h"

namespace platform::com {

using int128 = __int128;
using uint128 = unsigned __int128;

// A number as it came from a VARIANT, before it is fitted to the target type.
struct Number {
  enum Kind { kInt, kReal, kCy, kDec } kind = kInt;
  int128 i = 0;
  double d = 0;
  LONGLONG cy = 0;
  DECIMAL dec{};
};

// Number text split into its parts: value = (-1)^negative * digits * 10^exponent.
struct NumberText {
  bool negative = false;
  std::string digits;  // no leading zeros; empty for zero
  int exponent = 0;
};

double RoundHalfEven(double x);

// Fitting a number to a target; DISP_E_OVERFLOW when it does not fit.
HRESULT ToInteger(const Number& n, int128 min, int128 max, int128* out);
HRESULT ToDouble(const Number& n, double* out);
HRESULT ToCurrency(const Number& n, LONGLONG* out);
HRESULT ToDecimal(const Number& n, DECIMAL* out);
bool IsZero(const Number& n);

// Parses number text ("  -1,234.5e3 "); false when it is not a number.
bool ParseNumberText(std::u16string_view text, NumberText* out);
HRESULT DecimalFromText(const NumberText& text, DECIMAL* out);
HRESULT DoubleFromText(const NumberText& text, double* out);

// Text of a number: integers in full, reals with `significant` digits
// (15 for doubles, 7 for floats), CY and DECIMAL exactly without trailing zeros.
std::u16string FormatInteger(int128 value);
std::u16string FormatReal(double value, int significant);
std::u16string FormatCurrency(LONGLONG value);
std::u16string FormatDecimal(const DECIMAL& value);

std::u16string Widen(std::string_view ascii);

}  // namespace platform::com
