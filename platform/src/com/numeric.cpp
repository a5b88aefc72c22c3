/*
 * Converts VARIANT numbers among integer, double, CY and DECIMAL and to and from text, doing CY
 * and DECIMAL work on 128-bit integers. The To functions fit a Number to one target.
 * ParseNumberText splits text into a NumberText, which DecimalFromText or DoubleFromText turns
 * into a value, and the Format functions write text back. ToInteger and ToCurrency round half to
 * even through DivRound or RoundHalfEven.
 */
#include "numeric.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform::com {
namespace {

// DECIMAL keeps a 96-bit mantissa, Hi32 above Lo64, so the largest is 2^96 - 1, about 7.9e28, and
// its scale runs from 0 to 28.
constexpr uint128 kMaxMantissa = (static_cast<uint128>(1) << 96) - 1;
constexpr int kMaxScale = 28;

uint128 Pow10(int n) {
  uint128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// m / 10^n rounded half to even.
uint128 DivRound(uint128 m, int n) {
  if (n <= 0) return m;
  // Every 128-bit value is below 10^39, so the quotient would be 0 and the remainder under half;
  // returning early also keeps Pow10 from wrapping.
  if (n > 38) return 0;
  const uint128 p = Pow10(n);
  uint128 q = m / p;
  const uint128 r = m % p;
  const uint128 half = p / 2;
  // Example: DivRound(25, 1) gives q 2, r 5 and half 5, and q is even, so 2 stays; DivRound(35, 1)
  // rounds up to 4.
  if (r > half || (r == half && (q & 1) != 0)) ++q;
  return q;
}

uint128 MantissaOf(const DECIMAL& d) { return (static_cast<uint128>(d.Hi32) << 64) | d.Lo64; }

DECIMAL MakeDecimal(uint128 mantissa, int scale, bool negative) {
  DECIMAL d{};
  d.scale = static_cast<BYTE>(scale);
  d.sign = negative && mantissa != 0 ? DECIMAL_NEG : 0;
  d.Hi32 = static_cast<ULONG>(mantissa >> 64);
  d.Lo64 = static_cast<ULONGLONG>(mantissa);
  return d;
}

std::string DigitsOf(uint128 m) {
  if (m == 0) return "0";
  std::string s;
  while (m != 0) {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  }
  return s;
}

// "digits" with `scale` of them after the point, trailing fractional zeros dropped.
std::u16string ScaledText(bool negative, uint128 mantissa, int scale) {
  std::string digits = DigitsOf(mantissa);
  if (scale > 0) {
    // Example: mantissa 5 at scale 3 is padded to "0005" and gets its point as "0.005"; mantissa
    // 150000 at scale 4 becomes "15.0000", then loses its zeros and point to give "15".
    if (static_cast<int>(digits.size()) <= scale) digits.insert(0, scale - digits.size() + 1, '0');
    digits.insert(digits.size() - scale, 1, '.');
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  if (negative && mantissa != 0) digits.insert(0, 1, '-');
  return Widen(digits);
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0; }

}  // namespace

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Example: 2.5 has floor 2 and diff 0.5, and 2 is even, so the result is 2; 3.5 gives 4; -2.5 has
// floor -3, which is odd, so the result is -2.
double RoundHalfEven(double x) {
  const double floor = std::floor(x);
  const double diff = x - floor;
  if (diff > 0.5) return floor + 1;
  if (diff < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

bool IsZero(const Number& n) {
  switch (n.kind) {
    case Number::kInt: return n.i == 0;
    case Number::kReal: return n.d == 0;
    case Number::kCy: return n.cy == 0;
    case Number::kDec: return MantissaOf(n.dec) == 0;
  }
  return true;
}

// Every kind is first brought to an int128 and then checked against the caller's min and max,
// which give the target type's range.
HRESULT ToInteger(const Number& n, int128 min, int128 max, int128* out) {
  int128 value = 0;
  switch (n.kind) {
    case Number::kInt:
      value = n.i;
      break;
    case Number::kReal: {
      if (!std::isfinite(n.d)) return DISP_E_OVERFLOW;
      const double r = RoundHalfEven(n.d);
      // 1e38 is below int128's largest value, about 1.7e38, so the cast that follows stays
      // defined.
      if (std::fabs(r) >= 1.0e38) return DISP_E_OVERFLOW;
      value = static_cast<int128>(r);
      break;
    }
    case Number::kCy: {
      const bool negative = n.cy < 0;
      const uint128 m = negative ? static_cast<uint128>(-static_cast<int128>(n.cy)) : static_cast<uint128>(n.cy);
      // CY holds the value times 10000, so it is divided by 10^4 with rounding: cy 25000, that is
      // 2.5, gives 2.
      const int128 q = static_cast<int128>(DivRound(m, 4));
      value = negative ? -q : q;
      break;
    }
    case Number::kDec: {
      const int128 q = static_cast<int128>(DivRound(MantissaOf(n.dec), n.dec.scale));
      value = (n.dec.sign & DECIMAL_NEG) ? -q : q;
      break;
    }
  }
  if (value < min || value > max) return DISP_E_OVERFLOW;
  *out = value;
  return S_OK;
}

HRESULT ToDouble(const Number& n, double* out) {
  switch (n.kind) {
    case Number::kInt:
      *out = static_cast<double>(n.i);
      return S_OK;
    case Number::kReal:
      *out = n.d;
      return S_OK;
    case Number::kCy:
      *out = static_cast<double>(n.cy) / 10000.0;
      return S_OK;
    case Number::kDec: {
      NumberText text;
      text.negative = (n.dec.sign & DECIMAL_NEG) != 0;
      text.digits = DigitsOf(MantissaOf(n.dec));
      text.exponent = -static_cast<int>(n.dec.scale);
      return DoubleFromText(text, out);
    }
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT ToCurrency(const Number& n, LONGLONG* out) {
  constexpr int128 kMin = std::numeric_limits<LONGLONG>::min();
  constexpr int128 kMax = std::numeric_limits<LONGLONG>::max();
  int128 value = 0;
  switch (n.kind) {
    case Number::kInt:
      if (n.i < kMin / 10000 || n.i > kMax / 10000) return DISP_E_OVERFLOW;
      value = n.i * 10000;
      break;
    case Number::kReal: {
      if (!std::isfinite(n.d)) return DISP_E_OVERFLOW;
      const double r = RoundHalfEven(n.d * 10000.0);
      // 2^63 is exact in a double; the valid range is [-2^63, 2^63).
      if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return DISP_E_OVERFLOW;
      value = static_cast<int128>(r);
      break;
    }
    case Number::kCy:
      value = n.cy;
      break;
    case Number::kDec: {
      const uint128 m = MantissaOf(n.dec);
      const int scale = n.dec.scale;
      // Brings the mantissa to exactly 4 decimal places. Example: 1234567 at scale 6 (1.234567)
      // becomes 12346; 150 at scale 2 (1.50) becomes 15000.
      const uint128 scaled = scale >= 4 ? DivRound(m, scale - 4) : m * Pow10(4 - scale);
      // kMax + 1 is let through so that -2^63 can be negated below; a positive 2^63 is caught by
      // the range check after the switch.
      if (scaled > static_cast<uint128>(kMax) + 1) return DISP_E_OVERFLOW;
      value = (n.dec.sign & DECIMAL_NEG) ? -static_cast<int128>(scaled) : static_cast<int128>(scaled);
      break;
    }
  }
  if (value < kMin || value > kMax) return DISP_E_OVERFLOW;
  *out = static_cast<LONGLONG>(value);
  return S_OK;
}

HRESULT ToDecimal(const Number& n, DECIMAL* out) {
  switch (n.kind) {
    case Number::kInt: {
      const bool negative = n.i < 0;
      const uint128 m = negative ? static_cast<uint128>(-n.i) : static_cast<uint128>(n.i);
      if (m > kMaxMantissa) return DISP_E_OVERFLOW;
      *out = MakeDecimal(m, 0, negative);
      return S_OK;
    }
    case Number::kReal: {
      if (!std::isfinite(n.d)) return DISP_E_OVERFLOW;
      // The platform keeps a double's 15 significant digits.
      char buffer[64];
      // Precision 14 after the point gives 15 significant digits, and trailing zeros then move
      // into the exponent. Example: 0.1 prints as 1.00000000000000e-01, parses to 15 digits with
      // exponent -15, and trims to digits 1 and exponent -1, so scale 1.
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, n.d, std::chars_format::scientific, 14);
      NumberText text;
      if (!ParseNumberText(Widen(std::string_view(buffer, result.ptr - buffer)), &text)) return DISP_E_TYPEMISMATCH;
      while (!text.digits.empty() && text.digits.back() == '0') {
        text.digits.pop_back();
        ++text.exponent;
      }
      return DecimalFromText(text, out);
    }
    case Number::kCy: {
      const bool negative = n.cy < 0;
      const uint128 m = negative ? static_cast<uint128>(-static_cast<int128>(n.cy)) : static_cast<uint128>(n.cy);
      *out = MakeDecimal(m, 4, negative);
      return S_OK;
    }
    case Number::kDec:
      *out = n.dec;
      out->wReserved = 0;
      return S_OK;
  }
  return DISP_E_TYPEMISMATCH;
}

bool ParseNumberText(std::u16string_view text, NumberText* out) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto digit = [&](std::size_t k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
  while (i < n && IsSpace(text[i])) ++i;
  NumberText result;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) result.negative = text[i++] == u'-';
  std::string digits;
  int exponent = 0;
  bool any = false;
  // Integer part; a thousands separator must sit between digits.
  while (digit(i) || (i < n && text[i] == u',' && any && digit(i + 1))) {
    if (text[i] != u',') {
      digits.push_back(static_cast<char>(text[i]));
      any = true;
    }
    ++i;
  }
  if (i < n && text[i] == u'.') {
    ++i;
    while (digit(i)) {
      digits.push_back(static_cast<char>(text[i++]));
      --exponent;
      any = true;
    }
  }
  // At least one digit is needed before or after the point: "5." and ".5" parse, while "." and "-"
  // do not.
  if (!any) return false;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (!digit(i)) return false;
    long value = 0;
    while (digit(i)) {
      // Digits past that size are still consumed but no longer added, so the exponent stays small
      // enough for an int.
      if (value < 100000) value = value * 10 + (text[i] - u'0');
      ++i;
    }
    exponent += static_cast<int>(negative ? -value : value);
  }
  while (i < n && IsSpace(text[i])) ++i;
  if (i != n) return false;
  // Leading zeros go and trailing ones stay. Example: "  -1,234.5e3 " gives negative, digits 12345
  // and exponent -1 + 3 = 2; any all-zero text gives empty digits and exponent 0.
  std::size_t first = digits.find_first_not_of('0');
  result.digits = first == std::string::npos ? std::string() : digits.substr(first);
  result.exponent = result.digits.empty() ? 0 : exponent;
  *out = result;
  return true;
}

HRESULT DecimalFromText(const NumberText& text, DECIMAL* out) {
  std::string digits = text.digits;
  int exponent = text.exponent;
  if (digits.empty()) {
    *out = MakeDecimal(0, 0, false);
    return S_OK;
  }
  // Round to 30 significant digits first so that the rest fits in 128 bits.
  if (digits.size() > 30) {
    const std::size_t drop = digits.size() - 30;
    // first is the highest dropped digit, and sticky says whether any later one is nonzero, so a
    // dropped tail of exactly 5 followed by zeros rounds to even.
    const char first = digits[30];
    const bool sticky = digits.find_first_not_of('0', 31) != std::string::npos;
    digits.resize(30);
    exponent += static_cast<int>(drop);
    const bool odd = ((digits.back() - '0') & 1) != 0;
    if (first > '5' || (first == '5' && (sticky || odd))) {
      int k = 29;
      while (k >= 0 && digits[k] == '9') digits[k--] = '0';
      if (k < 0)
        digits.insert(digits.begin(), '1');
      else
        ++digits[k];
    }
  }
  if (exponent > 0) {
    // Here the value is an integer; more than 29 digits exceeds the 96-bit mantissa, whose largest
    // value has 29 digits.
    if (exponent + static_cast<int>(digits.size()) > 29) return DISP_E_OVERFLOW;
    digits.append(exponent, '0');
    exponent = 0;
  }
  uint128 m = 0;
  for (char c : digits) m = m * 10 + static_cast<unsigned>(c - '0');
  int scale = -exponent;
  // Drops one digit at a time until the mantissa fits in 96 bits, or drops several at once to
  // bring the scale down to 28. Example: digits 1 with exponent -30 is scale 30; DivRound by 10^2
  // gives 0 at scale 28, so the result is zero.
  while (scale > kMaxScale || m > kMaxMantissa) {
    if (scale == 0) return DISP_E_OVERFLOW;
    const int drop = scale > kMaxScale ? scale - kMaxScale : 1;
    m = DivRound(m, drop);
    scale -= drop;
  }
  *out = MakeDecimal(m, scale, text.negative);
  return S_OK;
}

HRESULT DoubleFromText(const NumberText& text, double* out) {
  if (text.digits.empty()) {
    *out = text.negative ? -0.0 : 0.0;
    return S_OK;
  }
  std::string s = text.negative ? "-" : "";
  s += text.digits;
  s += 'e';
  s += std::to_string(text.exponent);
  double value = 0;
  const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too small is zero, too large an overflow.
    if (text.exponent + static_cast<int>(text.digits.size()) < 0) {
      *out = 0;
      return S_OK;
    }
    return DISP_E_OVERFLOW;
  }
  if (result.ec != std::errc()) return DISP_E_TYPEMISMATCH;
  *out = value;
  return S_OK;
}

std::u16string FormatInteger(int128 value) {
  const bool negative = value < 0;
  const uint128 m = negative ? static_cast<uint128>(-value) : static_cast<uint128>(value);
  std::string text = negative ? "-" : "";
  text += DigitsOf(m);
  return Widen(text);
}

// Example with 15 digits: 1234.5 has digits 12345 and exponent 3 and prints 1234.5; 0.00012 prints
// 0.00012; 0.00001 has exponent -5 and prints 1E-05; 1e15 reaches exponent 15 and prints 1E+15.
std::u16string FormatReal(double value, int significant) {
  if (value == 0) return u"0";
  if (std::isnan(value)) return u"NaN";
  if (std::isinf(value)) return value < 0 ? u"-Infinity" : u"Infinity";
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, significant - 1);
  const std::string_view sci(buffer, result.ptr - buffer);  // "-d.ddde+XX"
  const std::size_t e = sci.find('e');
  const bool negative = sci[0] == '-';
  std::string digits;
  for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
    if (c != '.') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exponent);

  std::string text = negative ? "-" : "";
  if (exponent < -4 || exponent >= significant) {
    text += digits[0];
    if (digits.size() > 1) {
      text += '.';
      text.append(digits, 1);
    }
    const int magnitude = exponent < 0 ? -exponent : exponent;
    text += exponent < 0 ? "E-" : "E+";
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
  } else if (exponent < 0) {
    text += "0." + std::string(-exponent - 1, '0') + digits;
  } else if (static_cast<int>(digits.size()) <= exponent + 1) {
    text += digits + std::string(exponent + 1 - digits.size(), '0');
  } else {
    text += digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  }
  return Widen(text);
}

std::u16string FormatCurrency(LONGLONG value) {
  const bool negative = value < 0;
  const uint128 m = negative ? static_cast<uint128>(-static_cast<int128>(value)) : static_cast<uint128>(value);
  return ScaledText(negative, m, 4);
}

std::u16string FormatDecimal(const DECIMAL& value) {
  return ScaledText((value.sign & DECIMAL_NEG) != 0, MantissaOf(value), value.scale);
}

}  // namespace platform::com
