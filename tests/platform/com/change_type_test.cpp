/*
 * Table-driven tests of VariantChangeType. Each row gives a source value, a target VARTYPE, the
 * expected HRESULT and, on success, the result as Describe renders it. Value builds a fresh source
 * VARIANT for each row, Case holds one row, ROW tags it with its line in this file, and Check runs
 * it. Check presets the destination so that a failed conversion can be seen to leave it alone. The
 * tables cover integer ranges, rounding of reals, currency, decimal, boolean, empty and null. They
 * also cover numbers to text and back, objects read through their value property, by-reference
 * sources and conversion in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "counted_object.h"
#include "platform/oleauto.h"

namespace {

// A VARIANT holding a value owned by the test's table (BSTRs made on use).
struct Value {
  // Make reads only the field that matches vt. integer serves every integer type, VT_BOOL and
  // VT_CY.
  VARTYPE vt = VT_EMPTY;
  LONGLONG integer = 0;
  double real = 0;
  std::u16string text;
  DECIMAL dec{};
  IDispatch* object = nullptr;

  // VT_BSTR allocates a new BSTR on each call, so each row owns the copy that Check later clears.
  // The default branch stores the whole 64-bit llVal; that covers I8, CY, and EMPTY or NULL with
  // integer left at 0.
  VARIANT Make() const {
    VARIANT v;
    VariantInit(&v);
    switch (vt) {
      case VT_BSTR: v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); break;
      case VT_R4: v.fltVal = static_cast<float>(real); break;
      case VT_R8: v.dblVal = real; break;
      case VT_DATE: v.date = real; break;
      case VT_DECIMAL: v.decVal = dec; break;
      case VT_UNKNOWN:
      // The AddRef balances the Release made when Check clears the source, so the test object's
      // count returns to 0.
      case VT_DISPATCH: v.pdispVal = object; if (object) object->AddRef(); break;
      case VT_UI8: v.ullVal = static_cast<ULONGLONG>(integer); break;
      default: v.llVal = integer; break;
    }
    v.vt = vt;
    // For narrow types the eight bytes are zeroed before the narrow field is written, so the upper
    // bytes are zero rather than the sign extension from the default store. For example,
    // Int(VT_UI4, 4294967295) becomes LONG -1, whose bits read back through ulVal as 4294967295.
    if (vt == VT_I2) v.llVal = 0, v.iVal = static_cast<SHORT>(integer);
    if (vt == VT_BOOL) v.llVal = 0, v.boolVal = static_cast<VARIANT_BOOL>(integer);
    if (vt == VT_I4 || vt == VT_UI4) v.llVal = 0, v.lVal = static_cast<LONG>(integer);
    return v;
  }
};

Value Int(VARTYPE vt, LONGLONG v) { Value x; x.vt = vt; x.integer = v; return x; }
Value I4(LONG v) { return Int(VT_I4, v); }
Value R8(double v) { Value x; x.vt = VT_R8; x.real = v; return x; }
Value R4(double v) { Value x; x.vt = VT_R4; x.real = v; return x; }
Value Date(double v) { Value x; x.vt = VT_DATE; x.real = v; return x; }
Value Str(std::u16string v) { Value x; x.vt = VT_BSTR; x.text = std::move(v); return x; }
// True is stored as -1 (VARIANT_TRUE), so rows that turn true into unsigned targets see all bits
// set.
Value Bool(bool v) { return Int(VT_BOOL, v ? -1 : 0); }
// The argument is the raw scaled integer, the value times 10000: Cy(125000) is 12.5 and Cy(-1) is
// -0.0001.
Value Cy(LONGLONG raw) { return Int(VT_CY, raw); }
// Builds a DECIMAL from a 96-bit magnitude (hi above the 64-bit lo), a sign and a power-of-ten
// scale. Dec(false, 25, 1) is 2.5, and Dec(false, 0, 0, 1) is 2^64.
Value Dec(bool negative, ULONGLONG lo, BYTE scale, ULONG hi = 0) {
  Value x;
  x.vt = VT_DECIMAL;
  x.dec.sign = negative ? DECIMAL_NEG : 0;
  x.dec.scale = scale;
  x.dec.Lo64 = lo;
  x.dec.Hi32 = hi;
  x.dec.wReserved = VT_DECIMAL;
  return x;
}
Value Empty() { return Value{}; }
Value Null() { Value x; x.vt = VT_NULL; return x; }

// Non-ASCII units become '?' so that results compare as plain strings.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The converted value as "TYPE:value", exact for every type.
std::string Describe(const VARIANT& v) {
  // Seventeen significant digits round-trip any double: the largest UI8 value as R8 prints as
  // 1.8446744073709552e+19.
  std::ostringstream out;
  out.precision(17);
  switch (v.vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_I1: out << "I1:" << int(v.cVal); break;
    case VT_UI1: out << "UI1:" << int(v.bVal); break;
    case VT_I2: out << "I2:" << v.iVal; break;
    case VT_UI2: out << "UI2:" << v.uiVal; break;
    case VT_I4: out << "I4:" << v.lVal; break;
    case VT_UI4: out << "UI4:" << v.ulVal; break;
    case VT_INT: out << "INT:" << v.intVal; break;
    case VT_UINT: out << "UINT:" << v.uintVal; break;
    case VT_I8: out << "I8:" << v.llVal; break;
    case VT_UI8: out << "UI8:" << v.ullVal; break;
    case VT_R4: out << "R4:" << v.fltVal; break;
    case VT_R8: out << "R8:" << v.dblVal; break;
    case VT_DATE: out << "DATE:" << v.date; break;
    case VT_BOOL: out << "BOOL:" << v.boolVal; break;
    case VT_CY: out << "CY:" << v.cyVal.int64; break;
    case VT_BSTR: out << "BSTR:" << Narrow({v.bstrVal, SysStringLen(v.bstrVal)}); break;
    case VT_DECIMAL:
      // Hi32 and Lo64 print as two separate decimal numbers, not one 96-bit value: 0.1 is
      // "DEC:0,1/1".
      out << "DEC:" << ((v.decVal.sign & DECIMAL_NEG) ? "-" : "") << v.decVal.Hi32 << "," << v.decVal.Lo64 << "/"
          << int(v.decVal.scale);
      break;
    case VT_DISPATCH: out << "DISPATCH"; break;
    case VT_UNKNOWN: out << "UNKNOWN"; break;
    default: out << "VT" << v.vt; break;
  }
  return out.str();
}

struct Case {
  Case(Value from, VARTYPE to, HRESULT hr, std::string expected = "", USHORT flags = 0)
      : from(std::move(from)), to(to), hr(hr), expected(std::move(expected)), flags(flags) {}
  Value from;
  VARTYPE to;
  HRESULT hr;
  std::string expected;  // when hr is S_OK
  USHORT flags;
};

// Both VARIANTs are cleared at the end, which frees the BSTR or the interface reference that Make
// or the conversion produced. On failure the destination must still read I2:99.
void Check(const Case& c, int line) {
  VARIANT source = c.from.Make();
  VARIANT result;
  VariantInit(&result);
  result.vt = VT_I2;  // untouched on failure
  result.iVal = 99;
  const HRESULT hr = VariantChangeType(&result, &source, c.flags, c.to);
  EXPECT_EQ(hr, c.hr) << "table line " << line << ": " << Describe(source) << " -> " << c.to;
  if (SUCCEEDED(hr)) {
    EXPECT_EQ(Describe(result), c.expected) << "table line " << line;
    EXPECT_EQ(result.vt, c.to);
  } else {
    EXPECT_EQ(Describe(result), "I2:99") << "table line " << line;
  }
  VariantClear(&result);
  VariantClear(&source);
}

// Pairs each case with the source line of its ROW, so that a failing row is reported by where it
// stands in the table.
#define ROW(...) std::pair<int, Case>(__LINE__, Case(__VA_ARGS__))

}  // namespace

// Values out of the target's range overflow, and -1 overflows to every unsigned type. I4 to CY
// scales by 10000 (5 gives 50000). To DECIMAL the sign is kept apart from the magnitude (-15 gives
// "-0,15/0"). LLONG_MIN still converts, since its magnitude 9223372036854775808 fits in 96 bits.
TEST(VariantChangeType, IntegersAndRanges) {
  for (const auto& [line, c] : {
           ROW(I4(255), VT_UI1, S_OK, "UI1:255"),
           ROW(I4(256), VT_UI1, DISP_E_OVERFLOW),
           ROW(I4(-1), VT_UI1, DISP_E_OVERFLOW),
           ROW(I4(-1), VT_UI4, DISP_E_OVERFLOW),
           ROW(I4(-128), VT_I1, S_OK, "I1:-128"),
           ROW(Int(VT_I2, -32768), VT_I1, DISP_E_OVERFLOW),
           ROW(I4(-32769), VT_I2, DISP_E_OVERFLOW),
           ROW(I4(65535), VT_UI2, S_OK, "UI2:65535"),
           ROW(Int(VT_I8, 1LL << 40), VT_I4, DISP_E_OVERFLOW),
           ROW(Int(VT_UI8, -1), VT_I8, DISP_E_OVERFLOW),
           ROW(Int(VT_UI8, -1), VT_R8, S_OK, "R8:1.8446744073709552e+19"),
           ROW(Int(VT_UI4, 4294967295LL), VT_I4, DISP_E_OVERFLOW),
           ROW(Int(VT_UI4, 4294967295LL), VT_UINT, S_OK, "UINT:4294967295"),
           ROW(I4(-5), VT_I8, S_OK, "I8:-5"),
           ROW(I4(-5), VT_INT, S_OK, "INT:-5"),
           ROW(I4(7), VT_R8, S_OK, "R8:7"),
           ROW(I4(7), VT_R4, S_OK, "R4:7"),
           ROW(I4(5), VT_CY, S_OK, "CY:50000"),
           ROW(I4(-15), VT_DECIMAL, S_OK, "DEC:-0,15/0"),
           ROW(Int(VT_I8, std::numeric_limits<LONGLONG>::max()), VT_CY, DISP_E_OVERFLOW),
           ROW(Int(VT_I8, std::numeric_limits<LONGLONG>::min()), VT_DECIMAL, S_OK, "DEC:-0,9223372036854775808/0"),
       })
    Check(c, line);
}

// Halves round to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. 2147483647.5 would round to
// 2^31 and so overflows I4, and NaN overflows too. CY's range ends near 9.2e14, so 1e15 overflows.
// To DECIMAL, 0.1 becomes 1 at scale 1 rather than its binary expansion.
TEST(VariantChangeType, RealsRoundHalfToEven) {
  for (const auto& [line, c] : {
           ROW(R8(2.5), VT_I4, S_OK, "I4:2"),
           ROW(R8(3.5), VT_I4, S_OK, "I4:4"),
           ROW(R8(-2.5), VT_I4, S_OK, "I4:-2"),
           ROW(R8(2.6), VT_I2, S_OK, "I2:3"),
           ROW(R8(-0.4), VT_UI1, S_OK, "UI1:0"),
           ROW(R8(2147483647.4), VT_I4, S_OK, "I4:2147483647"),
           ROW(R8(2147483647.5), VT_I4, DISP_E_OVERFLOW),
           ROW(R8(std::nan("")), VT_I4, DISP_E_OVERFLOW),
           ROW(R8(1e300), VT_I8, DISP_E_OVERFLOW),
           ROW(R8(1e39), VT_R4, DISP_E_OVERFLOW),
           ROW(R8(0.5), VT_R4, S_OK, "R4:0.5"),
           ROW(R4(1.5), VT_R8, S_OK, "R8:1.5"),
           ROW(R8(12.5), VT_CY, S_OK, "CY:125000"),
           ROW(R8(1e15), VT_CY, DISP_E_OVERFLOW),
           ROW(R8(0.1), VT_DECIMAL, S_OK, "DEC:0,1/1"),
           ROW(R8(-1234.5), VT_DECIMAL, S_OK, "DEC:-0,12345/1"),
           ROW(R8(1e30), VT_DECIMAL, DISP_E_OVERFLOW),
           ROW(R8(0), VT_BOOL, S_OK, "BOOL:0"),
           ROW(R8(0.1), VT_BOOL, S_OK, "BOOL:-1"),
           ROW(R8(25569.5), VT_DATE, S_OK, "DATE:25569.5"),
           ROW(R8(1e7), VT_DATE, DISP_E_OVERFLOW),
           ROW(R8(-700000), VT_DATE, DISP_E_OVERFLOW),
           ROW(Date(25569.5), VT_R8, S_OK, "R8:25569.5"),
       })
    Check(c, line);
}

// Currency and decimal also round half to even when turned into integers: Cy(25000), which is 2.5,
// gives 2. Dec 123456789 at scale 9 is 0.123456789, rounded to four places as CY raw 1235. Bool
// true is -1, so unsigned targets get all bits set instead of an overflow. Int(VT_BOOL, 1) stays 1
// as an integer but prints as -1. Empty gives zero values, Null is a mismatch, and by-reference,
// VARIANT and HRESULT targets are bad types.
TEST(VariantChangeType, CurrencyDecimalAndBoolean) {
  for (const auto& [line, c] : {
           ROW(Cy(25000), VT_I4, S_OK, "I4:2"),
           ROW(Cy(35000), VT_I4, S_OK, "I4:4"),
           ROW(Cy(-35000), VT_I4, S_OK, "I4:-4"),
           ROW(Cy(125000), VT_R8, S_OK, "R8:12.5"),
           ROW(Cy(125000), VT_DECIMAL, S_OK, "DEC:0,125000/4"),
           ROW(Dec(false, 25, 1), VT_I4, S_OK, "I4:2"),
           ROW(Dec(true, 35, 1), VT_I4, S_OK, "I4:-4"),
           ROW(Dec(false, 15, 1), VT_R8, S_OK, "R8:1.5"),
           ROW(Dec(false, 123456, 2), VT_CY, S_OK, "CY:12345600"),
           ROW(Dec(false, 123456789, 9), VT_CY, S_OK, "CY:1235"),
           ROW(Dec(false, 0, 0, 1), VT_UI8, DISP_E_OVERFLOW),
           ROW(Bool(true), VT_I4, S_OK, "I4:-1"),
           ROW(Bool(true), VT_UI1, S_OK, "UI1:255"),
           ROW(Bool(true), VT_UI4, S_OK, "UI4:4294967295"),
           ROW(Bool(true), VT_UI8, S_OK, "UI8:18446744073709551615"),
           ROW(Int(VT_BOOL, 1), VT_I4, S_OK, "I4:1"),
           ROW(Int(VT_BOOL, 1), VT_BSTR, S_OK, "BSTR:-1"),
           ROW(Bool(true), VT_R8, S_OK, "R8:-1"),
           ROW(Bool(true), VT_CY, S_OK, "CY:-10000"),
           ROW(Bool(false), VT_DECIMAL, S_OK, "DEC:0,0/0"),
           ROW(I4(5), VT_BOOL, S_OK, "BOOL:-1"),
           ROW(Empty(), VT_I4, S_OK, "I4:0"),
           ROW(Empty(), VT_BOOL, S_OK, "BOOL:0"),
           ROW(Empty(), VT_BSTR, S_OK, "BSTR:"),
           ROW(Empty(), VT_DATE, S_OK, "DATE:0"),
           ROW(Null(), VT_I4, DISP_E_TYPEMISMATCH),
           ROW(Null(), VT_BSTR, DISP_E_TYPEMISMATCH),
           ROW(I4(1), VT_NULL, DISP_E_TYPEMISMATCH),
           ROW(I4(1), VT_DISPATCH, DISP_E_TYPEMISMATCH),
           ROW(I4(1), VT_ERROR, DISP_E_TYPEMISMATCH),
           ROW(I4(1), VT_BYREF | VT_I4, DISP_E_BADVARTYPE),
           ROW(I4(1), VT_VARIANT, DISP_E_BADVARTYPE),
           ROW(I4(1), VT_HRESULT, DISP_E_BADVARTYPE),
       })
    Check(c, line);
}

// Doubles print with at most 15 significant digits and floats with 7, and switch to an E exponent
// past that or below 0.0001. For example, 1234567890123456 becomes 1.23456789012346E+15. Currency
// drops trailing zeros. A whole day prints only the date, and day 0 prints only the time.
// Date(-1.25) is day -1 with the fraction counted forward, which gives 12/29/1899 6:00:00 AM.
TEST(VariantChangeType, NumbersToText) {
  for (const auto& [line, c] : {
           ROW(I4(-42), VT_BSTR, S_OK, "BSTR:-42"),
           ROW(Int(VT_UI8, -1), VT_BSTR, S_OK, "BSTR:18446744073709551615"),
           ROW(R8(1.5), VT_BSTR, S_OK, "BSTR:1.5"),
           ROW(R8(0.1), VT_BSTR, S_OK, "BSTR:0.1"),
           ROW(R8(-0.0), VT_BSTR, S_OK, "BSTR:0"),
           ROW(R8(1.0 / 3), VT_BSTR, S_OK, "BSTR:0.333333333333333"),
           ROW(R8(123456789012345.0), VT_BSTR, S_OK, "BSTR:123456789012345"),
           ROW(R8(1234567890123456.0), VT_BSTR, S_OK, "BSTR:1.23456789012346E+15"),
           ROW(R8(1e20), VT_BSTR, S_OK, "BSTR:1E+20"),
           ROW(R8(0.0001), VT_BSTR, S_OK, "BSTR:0.0001"),
           ROW(R8(0.00001), VT_BSTR, S_OK, "BSTR:1E-05"),
           ROW(R8(-2.5e-10), VT_BSTR, S_OK, "BSTR:-2.5E-10"),
           ROW(R4(0.1), VT_BSTR, S_OK, "BSTR:0.1"),
           ROW(R4(16777216), VT_BSTR, S_OK, "BSTR:1.677722E+07"),
           ROW(Bool(true), VT_BSTR, S_OK, "BSTR:-1"),
           ROW(Bool(false), VT_BSTR, S_OK, "BSTR:0"),
           ROW(Bool(true), VT_BSTR, S_OK, "BSTR:True", VARIANT_ALPHABOOL),
           ROW(Bool(false), VT_BSTR, S_OK, "BSTR:False", VARIANT_ALPHABOOL),
           ROW(Cy(125000), VT_BSTR, S_OK, "BSTR:12.5"),
           ROW(Cy(-1), VT_BSTR, S_OK, "BSTR:-0.0001"),
           ROW(Cy(10000), VT_BSTR, S_OK, "BSTR:1"),
           ROW(Dec(true, 150, 2), VT_BSTR, S_OK, "BSTR:-1.5"),
           ROW(Dec(false, 5, 3), VT_BSTR, S_OK, "BSTR:0.005"),
           ROW(Dec(false, 0xFFFFFFFFFFFFFFFFull, 0, 0xFFFFFFFFu), VT_BSTR, S_OK,
               "BSTR:79228162514264337593543950335"),
           ROW(Date(0), VT_BSTR, S_OK, "BSTR:12:00:00 AM"),
           ROW(Date(25569), VT_BSTR, S_OK, "BSTR:1/1/1970"),
           ROW(Date(25569.5), VT_BSTR, S_OK, "BSTR:1/1/1970 12:00:00 PM"),
           ROW(Date(45000.75), VT_BSTR, S_OK, "BSTR:3/15/2023 6:00:00 PM"),
           ROW(Date(0.25), VT_BSTR, S_OK, "BSTR:6:00:00 AM"),
           ROW(Date(-1.25), VT_BSTR, S_OK, "BSTR:12/29/1899 6:00:00 AM"),
       })
    Check(c, line);
}

// Grouping commas are accepted and dropped ("12,50" gives 1250), but a trailing comma is not.
// Halves round to even ("2.5" gives 2). An embedded NUL is a mismatch. Underflow gives 0, while
// overflow is an error. CY rounds to four places, so "12.345678" gives raw 123457. DECIMAL keeps
// the written scale ("1.50" gives 150/2) and rounds beyond scale 28. Two-digit years 70 and 29
// give 1970 and 2029 (day 47119).
TEST(VariantChangeType, TextToNumbersAndDates) {
  for (const auto& [line, c] : {
           ROW(Str(u"42"), VT_I4, S_OK, "I4:42"),
           ROW(Str(u"  -42 "), VT_I4, S_OK, "I4:-42"),
           ROW(Str(u"+7"), VT_I2, S_OK, "I2:7"),
           ROW(Str(u"1,234"), VT_I4, S_OK, "I4:1234"),
           ROW(Str(u"1.5"), VT_I4, S_OK, "I4:2"),
           ROW(Str(u"2.5"), VT_I4, S_OK, "I4:2"),
           ROW(Str(u"1e3"), VT_I4, S_OK, "I4:1000"),
           ROW(Str(u"99999999999"), VT_I4, DISP_E_OVERFLOW),
           ROW(Str(u"256"), VT_UI1, DISP_E_OVERFLOW),
           ROW(Str(u"abc"), VT_I4, DISP_E_TYPEMISMATCH),
           ROW(Str(u""), VT_I4, DISP_E_TYPEMISMATCH),
           ROW(Str(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH),
           ROW(Str(u"1e"), VT_R8, DISP_E_TYPEMISMATCH),
           ROW(Str(u"1,"), VT_I4, DISP_E_TYPEMISMATCH),
           ROW(Str(u"12,50"), VT_R8, S_OK, "R8:1250"),
           ROW(Str(std::u16string(u"1\0" u"2", 3)), VT_I4, DISP_E_TYPEMISMATCH),
           ROW(Str(u"3.25"), VT_R8, S_OK, "R8:3.25"),
           ROW(Str(u"-.5"), VT_R8, S_OK, "R8:-0.5"),
           ROW(Str(u"1e999"), VT_R8, DISP_E_OVERFLOW),
           ROW(Str(u"1e-999"), VT_R8, S_OK, "R8:0"),
           ROW(Str(u"1e39"), VT_R4, DISP_E_OVERFLOW),
           ROW(Str(u"12.345678"), VT_CY, S_OK, "CY:123457"),
           ROW(Str(u"0.1"), VT_DECIMAL, S_OK, "DEC:0,1/1"),
           ROW(Str(u"1.50"), VT_DECIMAL, S_OK, "DEC:0,150/2"),
           ROW(Str(u"79228162514264337593543950335"), VT_DECIMAL, S_OK, "DEC:4294967295,18446744073709551615/0"),
           ROW(Str(u"79228162514264337593543950336"), VT_DECIMAL, DISP_E_OVERFLOW),
           ROW(Str(u"0.1234567890123456789012345678901"), VT_DECIMAL, S_OK, "DEC:66926059,7888470988696384335/28"),
           ROW(Str(u"True"), VT_BOOL, S_OK, "BOOL:-1"),
           ROW(Str(u" false "), VT_BOOL, S_OK, "BOOL:0"),
           ROW(Str(u"0"), VT_BOOL, S_OK, "BOOL:0"),
           ROW(Str(u"2"), VT_BOOL, S_OK, "BOOL:-1"),
           ROW(Str(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH),
           ROW(Str(u"1/1/1970"), VT_DATE, S_OK, "DATE:25569"),
           ROW(Str(u"1970-01-01T12:00:00"), VT_DATE, S_OK, "DATE:25569.5"),
           ROW(Str(u"2023-03-15 18:00"), VT_DATE, S_OK, "DATE:45000.75"),
           ROW(Str(u"3/15/2023 6:00 PM"), VT_DATE, S_OK, "DATE:45000.75"),
           ROW(Str(u"12/30/1899"), VT_DATE, S_OK, "DATE:0"),
           ROW(Str(u"1970/01/01"), VT_DATE, S_OK, "DATE:25569"),
           ROW(Str(u"1/1/70"), VT_DATE, S_OK, "DATE:25569"),
           ROW(Str(u"1/1/29"), VT_DATE, S_OK, "DATE:47119"),
           ROW(Str(u"6:00:00 AM"), VT_DATE, S_OK, "DATE:0.25"),
           ROW(Str(u"13/1/2020"), VT_DATE, DISP_E_TYPEMISMATCH),
           ROW(Str(u"2/30/2020"), VT_DATE, DISP_E_TYPEMISMATCH),
           ROW(Str(u"25:00"), VT_DATE, DISP_E_TYPEMISMATCH),
           ROW(Str(u"hello"), VT_DATE, DISP_E_TYPEMISMATCH),
           ROW(Str(u"x"), VT_DISPATCH, DISP_E_TYPEMISMATCH),
       })
    Check(c, line);
}

// Converting an object to a value type reads its value property: CountedObject(7) gives 7.
// VARIANT_NOVALUEPROP turns that off, so the row fails. Converting to an interface type succeeds
// even for a null dispatch or an object without a value property.
TEST(VariantChangeType, ObjectsGiveTheirValueProperty) {
  CountedObject object(7);
  Value dispatch;
  dispatch.vt = VT_DISPATCH;
  dispatch.object = &object;
  Value unknown = dispatch;
  unknown.vt = VT_UNKNOWN;
  Value null_dispatch;
  null_dispatch.vt = VT_DISPATCH;
  CountedObject valueless_object(0, false);
  Value valueless;
  valueless.vt = VT_DISPATCH;
  valueless.object = &valueless_object;
  for (const auto& [line, c] : {
           ROW(dispatch, VT_I4, S_OK, "I4:7"),
           ROW(dispatch, VT_BSTR, S_OK, "BSTR:7"),
           ROW(dispatch, VT_R8, S_OK, "R8:7"),
           ROW(dispatch, VT_UNKNOWN, S_OK, "UNKNOWN"),
           ROW(unknown, VT_I4, S_OK, "I4:7"),
           ROW(unknown, VT_DISPATCH, S_OK, "DISPATCH"),
           ROW(dispatch, VT_I4, DISP_E_TYPEMISMATCH, "", VARIANT_NOVALUEPROP),
           ROW(null_dispatch, VT_I4, DISP_E_TYPEMISMATCH),
           ROW(null_dispatch, VT_UNKNOWN, S_OK, "UNKNOWN"),
           // An object without a value property does not convert.
           ROW(valueless, VT_BSTR, DISP_E_TYPEMISMATCH),
           ROW(valueless, VT_I4, DISP_E_TYPEMISMATCH),
           ROW(valueless, VT_DISPATCH, S_OK, "DISPATCH"),
       })
    Check(c, line);
  // Each reference taken by Make or by the conversions has been released.
  EXPECT_EQ(object.references(), 0u);
  EXPECT_EQ(valueless_object.references(), 0u);
}

TEST(VariantChangeType, ReadsThroughReferencesAndConvertsInPlace) {
  double real = 2.5;
  VARIANT v;
  VariantInit(&v);
  // With VT_BYREF the double is read through the pointer.
  v.vt = VT_BYREF | VT_R8;
  v.pdblVal = &real;
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Describe(out), "BSTR:2.5");
  VariantClear(&out);

  // In place: the source BSTR is freed and replaced.
  VARIANT text = Str(u"12").Make();
  // Source and destination are the same VARIANT: the BSTR is replaced by the integer.
  ASSERT_EQ(VariantChangeType(&text, &text, 0, VT_I4), S_OK);
  EXPECT_EQ(Describe(text), "I4:12");
  // A failure in place leaves the value as it was.
  VARIANT bad = Str(u"x").Make();
  EXPECT_EQ(VariantChangeType(&bad, &bad, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Describe(bad), "BSTR:x");
  VariantClear(&bad);
  // Same type is a copy.
  VARIANT same = Str(u"same").Make();
  // Converting to the same type makes a new BSTR rather than sharing the pointer, so both VARIANTs
  // can be cleared apart.
  ASSERT_EQ(VariantChangeTypeEx(&out, &same, 1049, 0, VT_BSTR), S_OK);
  EXPECT_NE(out.bstrVal, same.bstrVal);
  VariantClear(&out);
  VariantClear(&same);
}
