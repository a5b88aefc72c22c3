// DispCallFunc: arguments and results of every size and class of the calling
// convention, through a vtable and to a plain function.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/oleauto.h"

namespace {

// Sixteen arguments of mixed sizes and classes. b is weighted by 10 and h.Lo64 by 2, so an
// argument passed in the wrong place changes the sum. For f, only the first character counts; for
// g, only lVal.
double Many(std::int8_t a, std::int16_t b, float c, double d, std::int64_t e, const char16_t* f, VARIANT g,
            DECIMAL h, double i, double j, double k, double l, double m, double n, std::int32_t o, std::uint8_t p) {
  return a + b * 10.0 + c + d + static_cast<double>(e) + (f[0] == u'x' ? 1000.0 : 0.0) + g.lVal + h.Lo64 * 2.0 + i +
         j + k + l + m + n + o + p;
}

float Half(float x) { return x / 2; }
std::int16_t Negate(std::int16_t x) { return static_cast<std::int16_t>(-x); }
// Returns a whole VARIANT by value, which tests the return of a structure.
VARIANT MakeVariant(std::int32_t x) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = x;
  return v;
}
// The sign is set to negative so the test can check that the whole structure came back and not
// only Lo64.
DECIMAL MakeDecimal(std::uint64_t x) {
  DECIMAL d{};
  d.Lo64 = x;
  d.sign = DECIMAL_NEG;
  return d;
}
// Counts calls, so a call with no arguments and no result can be seen to happen exactly once.
int calls = 0;
void Count() { ++calls; }

// Copies the given number of bytes into the start of the value union. A DECIMAL overlays the whole
// VARIANT, including the vt field, so the entire VARIANT is written and vt is set again
// afterwards.
VARIANT Arg(VARTYPE vt, const void* value, std::size_t size) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  if (vt == VT_DECIMAL) {
    std::memcpy(&v, value, size);
    v.vt = VT_DECIMAL;
  } else {
    std::memcpy(&v.llVal, value, size);
  }
  return v;
}

TEST(DispCallFunc, PlainFunctionWithArgumentsBeyondTheRegisters) {
  std::int8_t a = -3;
  std::int16_t b = -20;
  float c = 0.5f;
  double d = 1.25;
  std::int64_t e = 1LL << 40;
  const char16_t* f = u"x";
  VARIANT g = MakeVariant(7);
  DECIMAL h = MakeDecimal(21);
  double rest[6] = {1, 2, 3, 4, 5, 6};
  std::int32_t o = -100;
  std::uint8_t p = 200;

  VARIANT args[16] = {Arg(VT_I1, &a, 1), Arg(VT_I2, &b, 2), Arg(VT_R4, &c, 4), Arg(VT_R8, &d, 8),
                      Arg(VT_I8, &e, 8), Arg(VT_BSTR, &f, sizeof f), g, Arg(VT_DECIMAL, &h, sizeof h),
                      Arg(VT_R8, &rest[0], 8), Arg(VT_R8, &rest[1], 8), Arg(VT_R8, &rest[2], 8),
                      Arg(VT_R8, &rest[3], 8), Arg(VT_R8, &rest[4], 8), Arg(VT_R8, &rest[5], 8),
                      Arg(VT_I4, &o, 4), Arg(VT_UI1, &p, 1)};
  VARTYPE types[16];
  VARIANTARG* pointers[16];
  for (int i = 0; i < 16; ++i) {
    types[i] = args[i].vt;
    pointers[i] = &args[i];
  }
  // g's own vt is VT_I4. Declaring the type as VT_VARIANT passes the whole VARIANT structure
  // instead of its long value.
  types[6] = VT_VARIANT;  // g goes whole, by value
  VARIANT result;
  VariantInit(&result);
  // With a null instance the address is called as a plain function. The expected value is computed
  // by calling Many directly with the same values.
  ASSERT_EQ(DispCallFunc(nullptr, reinterpret_cast<ULONG_PTR>(&Many), CC_STDCALL, VT_R8, 16, types, pointers, &result),
            S_OK);
  EXPECT_EQ(result.vt, VT_R8);
  EXPECT_DOUBLE_EQ(result.dblVal, Many(a, b, c, d, e, f, g, h, 1, 2, 3, 4, 5, 6, o, p));
}

// Six integer and eight floating-point arguments fill the registers of the
// calling convention exactly; one more integer goes on the stack. Small
// integers arrive with their signs, whichever way the call is made.
std::int64_t Interleaved(std::int8_t a, double b, std::int16_t c, float d, std::uint8_t e, double f, std::int32_t g,
                         double h, const char* i, double j, double k, double l, std::int64_t m, float n) {
  // The eight floating-point values are summed and then truncated before the factor of 1000:
  // 0.5+0.25+1.5+2+3+4+5+0.75 = 17, which gives 17000.
  return a * 1000000 + static_cast<std::int64_t>(b + d + f + h + j + k + l + n) * 1000 + c * 100 + e + g * 10 +
         (i[0] == 'z' ? 7 : 0) + m * 100000000;
}
std::int64_t SevenIntegers(std::int8_t a, std::int16_t b, std::int32_t c, std::int64_t d, std::uint16_t e,
                           std::int32_t f, std::int8_t g) {
  // Each position has its own power of ten. g is the seventh integer, the one past the six
  // registers; its -6 checks sign extension there, and u = 65535 checks that an unsigned short is
  // not sign-extended.
  return a + b * 10 + c * 100 + d * 1000 + e * 10000 + f * 100000 + g * 1000000;
}

TEST(DispCallFunc, ArgumentsFillingTheRegistersAndOnePast) {
  std::int8_t a = -1;
  double b = 0.5, f = 1.5, h = 2.0, j = 3.0, k = 4.0, l = 5.0;
  std::int16_t c = -2;
  float d = 0.25f, n = 0.75f;
  std::uint8_t e = 250;
  std::int32_t g = -3;
  const char* i = "z";
  std::int64_t m = -4;
  VARIANT args[14] = {Arg(VT_I1, &a, 1), Arg(VT_R8, &b, 8), Arg(VT_I2, &c, 2), Arg(VT_R4, &d, 4),
                      Arg(VT_UI1, &e, 1), Arg(VT_R8, &f, 8), Arg(VT_I4, &g, 4), Arg(VT_R8, &h, 8),
                      Arg(VT_LPSTR, &i, sizeof i), Arg(VT_R8, &j, 8), Arg(VT_R8, &k, 8), Arg(VT_R8, &l, 8),
                      Arg(VT_I8, &m, 8), Arg(VT_R4, &n, 4)};
  VARTYPE types[14];
  VARIANTARG* pointers[14];
  for (int x = 0; x < 14; ++x) {
    types[x] = args[x].vt;
    pointers[x] = &args[x];
  }
  VARIANT r;
  ASSERT_EQ(
      DispCallFunc(nullptr, reinterpret_cast<ULONG_PTR>(&Interleaved), CC_STDCALL, VT_I8, 14, types, pointers, &r),
      S_OK);
  EXPECT_EQ(r.llVal, Interleaved(a, b, c, d, e, f, g, h, i, j, k, l, m, n));

  std::int64_t big = 5;
  std::uint16_t u = 65535;
  std::int8_t last = -6;
  VARIANT ints[7] = {Arg(VT_I1, &a, 1), Arg(VT_I2, &c, 2),  Arg(VT_I4, &g, 4),   Arg(VT_I8, &big, 8),
                     Arg(VT_UI2, &u, 2), Arg(VT_I4, &g, 4), Arg(VT_I1, &last, 1)};
  // The first seven entries of types and pointers are overwritten for the seven-integer call, and
  // the rest are ignored.
  for (int x = 0; x < 7; ++x) {
    types[x] = ints[x].vt;
    pointers[x] = &ints[x];
  }
  ASSERT_EQ(
      DispCallFunc(nullptr, reinterpret_cast<ULONG_PTR>(&SevenIntegers), CC_STDCALL, VT_I8, 7, types, pointers, &r),
      S_OK);
  EXPECT_EQ(r.llVal, SevenIntegers(a, c, g, big, u, g, last));
}

TEST(DispCallFunc, ResultsOfEveryClass) {
  float x = 5.0f;
  std::int16_t s = 300;
  std::int32_t n = 9;
  std::uint64_t big = 77;
  VARIANT fx = Arg(VT_R4, &x, 4), sx = Arg(VT_I2, &s, 2), nx = Arg(VT_I4, &n, 4), bx = Arg(VT_UI8, &big, 8);
  VARTYPE t;
  VARIANTARG* p;
  VARIANT r;

  t = VT_R4, p = &fx;
  // A float result, here with CC_CDECL: 5/2 gives 2.5.
  ASSERT_EQ(DispCallFunc(nullptr, reinterpret_cast<ULONG_PTR>(&Half), CC_CDECL, VT_R4, 1, &t, &p, &r), S_OK);
  EXPECT_EQ(r.vt, VT_R4);
  EXPECT_EQ(r.fltVal, 2.5f);

  t = VT_I2, p = &sx;
  ASSERT_EQ(DispCallFunc(nullptr, reinterpret_cast<ULONG_PTR>(&Negate), CC_STDCALL, VT_I2, 1, &t, &p, &r), S_OK);
  EXPECT_EQ(r.vt, VT_I2);
  EXPECT_EQ(r.iVal, -300);

  t = VT_I4, p = &nx;
  // For a VARIANT result, the vt of the result is the returned variant's own VT_I4, not
  // VT_VARIANT.
  ASSERT_EQ(DispCallFunc(nullptr, reinterpret_cast<ULONG_PTR>(&MakeVariant), CC_STDCALL, VT_VARIANT, 1, &t, &p, &r),
            S_OK);
  EXPECT_EQ(r.vt, VT_I4);
  EXPECT_EQ(r.lVal, 9);

  t = VT_UI8, p = &bx;
  // The VT_UI8 value 77 is passed to MakeDecimal's 64-bit parameter. The DECIMAL comes back whole,
  // with both Lo64 and the negative sign.
  ASSERT_EQ(DispCallFunc(nullptr, reinterpret_cast<ULONG_PTR>(&MakeDecimal), CC_STDCALL, VT_DECIMAL, 1, &t, &p, &r),
            S_OK);
  EXPECT_EQ(r.vt, VT_DECIMAL);
  EXPECT_EQ(r.decVal.Lo64, 77u);
  EXPECT_EQ(r.decVal.sign, DECIMAL_NEG);

  calls = 0;
  // A count of zero with null arrays is accepted, and a VT_EMPTY result leaves r empty.
  ASSERT_EQ(DispCallFunc(nullptr, reinterpret_cast<ULONG_PTR>(&Count), CC_STDCALL, VT_EMPTY, 0, nullptr, nullptr, &r),
            S_OK);
  EXPECT_EQ(r.vt, VT_EMPTY);
  EXPECT_EQ(calls, 1);
}

class Calculator {
 public:
  // Slot 0, at vtable offset 0. bias shows that the instance arrived as the hidden first argument:
  // 1+2+100 = 103.
  virtual HRESULT Add(int a, int b, int* sum) {
    *sum = a + b + bias;
    return S_OK;
  }
  virtual HRESULT Fail() { return E_ACCESSDENIED; }
  int bias = 100;
};

TEST(DispCallFunc, VtableSlotWithTheInstanceFirst) {
  Calculator calc;
  int a = 1, b = 2, sum = 0;
  int* out = &sum;
  VARIANT args[3] = {Arg(VT_I4, &a, 4), Arg(VT_I4, &b, 4), Arg(VT_BYREF | VT_I4, &out, sizeof out)};
  VARTYPE types[3] = {VT_I4, VT_I4, VT_BYREF | VT_I4};
  VARIANTARG* pointers[3] = {&args[0], &args[1], &args[2]};
  VARIANT r;
  // With a non-null instance, the second argument is a byte offset into its vtable. The VT_BYREF
  // argument passes the pointer that the variant holds, so Add writes to sum.
  ASSERT_EQ(DispCallFunc(&calc, 0, CC_STDCALL, VT_HRESULT, 3, types, pointers, &r), S_OK);
  EXPECT_EQ(r.vt, VT_HRESULT);
  EXPECT_EQ(r.lVal, S_OK);
  EXPECT_EQ(sum, 103);
  // Offset sizeof(void*) is Fail in slot 1. A VT_ERROR result is read from scode.
  ASSERT_EQ(DispCallFunc(&calc, sizeof(void*), CC_STDCALL, VT_ERROR, 0, nullptr, nullptr, &r), S_OK);
  EXPECT_EQ(r.scode, E_ACCESSDENIED);
}

// Methods with every argument type of the common shapes in every place, and
// shapes beyond them (more arguments, other types); each keeps what it got.
class Mixer {
 public:
  // The virtual methods take vtable slots 0 to 5 in the order they are declared. Seen is not
  // virtual and takes no slot.
  virtual HRESULT ShortDoubleLong(std::int16_t a, double b, std::int32_t c) { return Seen(a + b * 10 + c * 100.0); }
  virtual HRESULT DoubleTextShort(double a, const char16_t* b, std::int16_t c) {
    return Seen(a + (b[0] == u'x' ? 10 : 0) + c * 100.0);
  }
  virtual HRESULT LongShort(std::int32_t a, std::int16_t b) { return Seen(a + b * 10.0); }
  virtual HRESULT Double(double a) { return Seen(a); }
  virtual HRESULT FourArguments(std::int32_t a, std::int16_t b, double c, std::int32_t d) {
    return Seen(a + b * 10 + c * 100 + d * 1000.0);
  }
  virtual HRESULT FloatAndByte(float a, std::uint8_t b) { return Seen(a + b * 10.0); }

  // The result is an HRESULT that tells the calls apart, negative as a failure is.
  HRESULT Seen(double value) {
    seen = value;
    // The value is truncated, then negated. Slot 5 gives 0.25 + 200*10 = 2000.25, so Seen returns
    // -2000.
    return -static_cast<HRESULT>(value);
  }
  double seen = 0;
};

TEST(DispCallFunc, MethodsOfEveryArgumentTypeInEveryPlace) {
  std::int16_t s = -3;
  double d = 0.5;
  std::int32_t l = -70000;
  const char16_t* text = u"x";
  float f = 0.25f;
  std::uint8_t b = 200;
  const VARIANT S = Arg(VT_I2, &s, 2), D = Arg(VT_R8, &d, 8), L = Arg(VT_I4, &l, 4),
                T = Arg(VT_BSTR, &text, sizeof text), F = Arg(VT_R4, &f, 4), B = Arg(VT_UI1, &b, 1);
  struct Case {
    UINT slot;
    std::vector<VARIANT> args;
    double expected;
  };
  const Case cases[] = {
      {0, {S, D, L}, s + d * 10 + l * 100.0},
      {1, {D, T, S}, d + 10 + s * 100.0},
      {2, {L, S}, l + s * 10.0},
      {3, {D}, d},
      {4, {L, S, D, L}, l + s * 10 + d * 100 + l * 1000.0},
      {5, {F, B}, f + b * 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    std::vector<VARIANT> args = c.args;
    std::vector<VARTYPE> types;
    std::vector<VARIANTARG*> pointers;
    for (VARIANT& a : args) {
      types.push_back(a.vt);
      pointers.push_back(&a);
    }
    Mixer mixer;
    VARIANT r;
    // The slot is turned into a byte offset by multiplying it by the pointer size.
    ASSERT_EQ(DispCallFunc(&mixer, c.slot * sizeof(void*), CC_STDCALL, VT_HRESULT, static_cast<UINT>(args.size()),
                           types.data(), pointers.data(), &r),
              S_OK);
    EXPECT_DOUBLE_EQ(mixer.seen, c.expected);
    EXPECT_EQ(r.vt, VT_HRESULT);
    // For slot 0: -3 + 5 - 7000000 = -6999998, so the HRESULT is 6999998. The sign is reversed,
    // and a negative sum gives a positive code.
    EXPECT_EQ(r.scode, -static_cast<HRESULT>(c.expected));
  }
}

TEST(DispCallFunc, RefusesWhatItCannotCall) {
  Calculator calc;
  VARIANT r;
  // CC_MAX is not a calling convention.
  EXPECT_EQ(DispCallFunc(&calc, 0, CC_MAX, VT_EMPTY, 0, nullptr, nullptr, &r), E_INVALIDARG);
  // An offset of 3 is not a multiple of the pointer size.
  EXPECT_EQ(DispCallFunc(&calc, 3, CC_STDCALL, VT_EMPTY, 0, nullptr, nullptr, &r), E_INVALIDARG);
  // One argument with null type and value arrays is refused.
  EXPECT_EQ(DispCallFunc(&calc, 0, CC_STDCALL, VT_EMPTY, 1, nullptr, nullptr, &r), E_INVALIDARG);
  VARIANT arg;
  VariantInit(&arg);
  VARTYPE bad = VT_RECORD;
  VARIANTARG* p = &arg;
  // VT_RECORD is refused as an argument type and also as a result type.
  EXPECT_EQ(DispCallFunc(&calc, 0, CC_STDCALL, VT_EMPTY, 1, &bad, &p, &r), DISP_E_BADVARTYPE);
  VARTYPE fine = VT_I4;
  EXPECT_EQ(DispCallFunc(&calc, 0, CC_STDCALL, VT_RECORD, 1, &fine, &p, &r), DISP_E_BADVARTYPE);
}

}  // namespace
