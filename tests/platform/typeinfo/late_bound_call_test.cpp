// Late-bound calls through the late-bound host, as the host makes them: the
// coercion of every argument type, references, optional and named arguments,
// failures with error information, reference counts.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/late_bound_host.h"
#include "test_objects.h"

namespace typeinfo_test {
namespace {

using ATL::CComPtr;
using ATL::CComVariant;
using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;

// Writes the union member through fill first and the type tag last, so the value is tagged with
// exactly the requested vt. For a VT_BYREF tag, the CComVariant's clear leaves the pointed-to
// storage alone.
CComVariant Make(VARTYPE vt, const std::function<void(VARIANT&)>& fill) {
  CComVariant v;
  fill(v);
  v.vt = vt;
  return v;
}

// Each helper wraps a raw value in a VARIANT of one fixed type, so a table case chooses the vt
// itself instead of relying on CComVariant's constructor overloads.
CComVariant Long(LONG x) { return Make(VT_I4, [x](VARIANT& v) { v.lVal = x; }); }
CComVariant Int(INT x) { return Make(VT_INT, [x](VARIANT& v) { v.intVal = x; }); }
CComVariant Short(SHORT x) { return Make(VT_I2, [x](VARIANT& v) { v.iVal = x; }); }
CComVariant Byte(BYTE x) { return Make(VT_UI1, [x](VARIANT& v) { v.bVal = x; }); }
CComVariant Real(double x) { return Make(VT_R8, [x](VARIANT& v) { v.dblVal = x; }); }
CComVariant Single(float x) { return Make(VT_R4, [x](VARIANT& v) { v.fltVal = x; }); }
// CComVariant(bool) gives VT_BOOL holding VARIANT_TRUE, which is -1; that is why TakeLong of
// Boolean(true) expects Long(-1).
CComVariant Boolean(bool x) { return CComVariant(x); }
CComVariant Date(double x) { return Make(VT_DATE, [x](VARIANT& v) { v.date = x; }); }
// Takes the raw CY count of ten-thousandths: Currency(15000) is 1.5 and Currency(30000) is 3.
CComVariant Currency(LONGLONG units) { return Make(VT_CY, [units](VARIANT& v) { v.cyVal.int64 = units; }); }
CComVariant Hyper(LONGLONG x) { return Make(VT_I8, [x](VARIANT& v) { v.llVal = x; }); }
// Sets only the low 64 bits and the sign. The tag goes in last because the DECIMAL's storage
// overlays the VARIANT header.
CComVariant Decimal(ULONGLONG x, bool negative = false) {
  CComVariant v;
  v.decVal.Lo64 = x;
  v.decVal.sign = negative ? DECIMAL_NEG : 0;
  v.vt = VT_DECIMAL;
  return v;
}
CComVariant Text(std::u16string_view s) { return CComVariant(Arg(s).value()); }
CComVariant Null() { return Make(VT_NULL, [](VARIANT&) {}); }
CComVariant Empty() { return CComVariant(); }
// An IDispatch VARIANT holding a null pointer. TakeDispatch returns it for Empty, and TakeWidget
// reports it as "null".
CComVariant NoDispatch() { return Make(VT_DISPATCH, [](VARIANT& v) { v.pdispVal = nullptr; }); }

// Compares the type tag, then only the union member that type uses. Strings are compared by length
// and bytes, so embedded nulls count. Decimals are compared field by field. The default case
// compares the 64-bit member, which covers VT_I8 and VT_CY. Floating values are compared exactly,
// so expected values must be exactly representable.
bool SameValue(const VARIANT& a, const VARIANT& b) {
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case VT_EMPTY: case VT_NULL: return true;
    case VT_BSTR:
      // SysStringLen of a null BSTR is 0, so a null string and an empty string compare equal.
      return SysStringLen(a.bstrVal) == SysStringLen(b.bstrVal) &&
             std::memcmp(a.bstrVal ? a.bstrVal : u"", b.bstrVal ? b.bstrVal : u"",
                         SysStringLen(a.bstrVal) * sizeof(OLECHAR)) == 0;
    case VT_DECIMAL:
      return a.decVal.scale == b.decVal.scale && a.decVal.sign == b.decVal.sign && a.decVal.Hi32 == b.decVal.Hi32 &&
             a.decVal.Lo64 == b.decVal.Lo64;
    case VT_R4: return a.fltVal == b.fltVal;
    case VT_R8: case VT_DATE: return a.dblVal == b.dblVal;
    case VT_I1: case VT_UI1: return a.bVal == b.bVal;
    case VT_I2: case VT_UI2: case VT_BOOL: return a.iVal == b.iVal;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: return a.lVal == b.lVal;
    default: return a.llVal == b.llVal;
  }
}

// Storage that by-reference arguments of the table point at.
LONG refLong = 11;
// Allocated once and kept for the whole program, so the pointer stays valid for the by-reference
// BSTR case on every run.
BSTR RefText() {
  static BSTR text = SysAllocString(u"by reference");
  return text;
}

// CComObject::CreateInstance returns the object with no references. SetUp's AddRef keeps it alive,
// so tests can read fields such as lastEchoVt_ directly. TearDown drops the wrapper before that
// reference, so the gadget's own reference is the last one released.
class LateBoundCall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ATL::CComObject<CGadget>::CreateInstance(&gadget_), S_OK);
    gadget_->AddRef();
    object_ = LateBoundObject(static_cast<IGadget*>(gadget_));
  }
  void TearDown() override {
    object_ = LateBoundObject();
    gadget_->Release();
  }

  ATL::CComObject<CGadget>* gadget_ = nullptr;
  LateBoundObject object_;
};

TEST_F(LateBoundCall, PropertiesByName) {
  EXPECT_TRUE(object_.Put(u"Name", u"first").ok());
  CallResult name = object_.Get(u"Name");
  ASSERT_TRUE(name.ok()) << name;
  EXPECT_EQ(name.vt(), VT_BSTR);
  EXPECT_EQ(name.Text(), u"first");
  CallResult count = object_.Get(u"Count");
  EXPECT_EQ(count.vt(), VT_I4);
  // get_Count returns the name's length, and "first" has 5 characters.
  EXPECT_EQ(count.Long(), 5);
  // Kinds are kept apart: a method is not a property, a getter not a setter.
  EXPECT_EQ(object_.Get(u"Explicit").hr, DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(object_.Put(u"Count", 3).hr, DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(object_.Call(u"Name").hr, DISP_E_MEMBERNOTFOUND);
  // No member has this id.
  EXPECT_EQ(object_.Invoke(0x12345, DISPATCH_METHOD, {}).hr, DISP_E_MEMBERNOTFOUND);
  CallResult value = object_.Call(u"Explicit");
  EXPECT_EQ(value.vt(), VT_I4);
  EXPECT_EQ(value.Long(), 42);
}

TEST_F(LateBoundCall, IndexedPropertyTakesTheValueAsTheNamedPropertyPutArgument) {
  EXPECT_TRUE(object_.Put(u"Item", u"three", {3}).ok());
  EXPECT_TRUE(object_.Put(u"Item", u"four", {4}).ok());
  EXPECT_EQ(object_.Get(u"Item", {3}).Text(), u"three");
  EXPECT_EQ(object_.Get(u"Item", {4}).Text(), u"four");
  // get_Item needs its index, so a get without one is refused for the wrong argument count.
  EXPECT_EQ(object_.Get(u"Item").hr, DISP_E_BADPARAMCOUNT);
}

// Every argument type the host sends, to parameters of every type.
TEST_F(LateBoundCall, ArgumentsAreCoercedToTheParameterTypes) {
  VARIANT byRefTarget;
  VariantInit(&byRefTarget);
  // Each case holds the method, the argument, the expected HRESULT, and the result value, which is
  // checked only on S_OK.
  struct Case {
    const char16_t* method;
    CComVariant arg;
    HRESULT hr;
    CComVariant expected;
  };
  // Worked expectations: 3.75 rounds to 4, -2.25 to -2, and Currency 1.5 to 2. Date 2.0 gives 2
  // and Empty gives 0 or an empty string. Long(3) to currency is 30000 ten-thousandths. Long(-1)
  // overflows a BYTE, and 70000 overflows a SHORT.
  const Case cases[] = {
      {u"TakeLong", Long(5), S_OK, Long(5)},
      {u"TakeLong", Short(-3), S_OK, Long(-3)},
      {u"TakeLong", Byte(200), S_OK, Long(200)},
      {u"TakeLong", Real(3.75), S_OK, Long(4)},
      {u"TakeLong", Single(-2.25f), S_OK, Long(-2)},
      {u"TakeLong", Text(u"42"), S_OK, Long(42)},
      {u"TakeLong", Boolean(true), S_OK, Long(-1)},
      {u"TakeLong", Empty(), S_OK, Long(0)},
      {u"TakeLong", Currency(15000), S_OK, Long(2)},
      {u"TakeLong", Decimal(12), S_OK, Long(12)},
      {u"TakeLong", Date(2.0), S_OK, Long(2)},
      {u"TakeLong", Make(VT_BYREF | VT_I4, [](VARIANT& v) { v.plVal = &refLong; }), S_OK, Long(11)},
      {u"TakeLong", Text(u"abc"), DISP_E_TYPEMISMATCH, Empty()},
      {u"TakeLong", Null(), DISP_E_TYPEMISMATCH, Empty()},
      {u"TakeLong", Real(1e10), DISP_E_OVERFLOW, Empty()},
      {u"TakeLong", Hyper(1LL << 40), DISP_E_OVERFLOW, Empty()},
      {u"TakeInt", Long(7), S_OK, Int(7)},
      {u"TakeShort", Long(-5), S_OK, Short(-5)},
      {u"TakeShort", Long(70000), DISP_E_OVERFLOW, Empty()},
      {u"TakeByte", Long(255), S_OK, Byte(255)},
      {u"TakeByte", Long(-1), DISP_E_OVERFLOW, Empty()},
      {u"TakeDouble", Long(3), S_OK, Real(3.0)},
      {u"TakeDouble", Single(0.5f), S_OK, Real(0.5)},
      {u"TakeDouble", Text(u"2.5"), S_OK, Real(2.5)},
      {u"TakeFloat", Real(0.5), S_OK, Single(0.5f)},
      {u"TakeFloat", Real(1e300), DISP_E_OVERFLOW, Empty()},
      {u"TakeBool", Long(0), S_OK, Boolean(false)},
      {u"TakeBool", Long(5), S_OK, Boolean(true)},
      {u"TakeBool", Boolean(true), S_OK, Boolean(true)},
      {u"TakeDate", Real(45000.5), S_OK, Date(45000.5)},
      {u"TakeCurrency", Long(3), S_OK, Currency(30000)},
      {u"TakeHyper", Hyper(1LL << 40), S_OK, Hyper(1LL << 40)},
      {u"TakeHyper", Long(-7), S_OK, Hyper(-7)},
      {u"TakeDecimal", Long(5), S_OK, Decimal(5)},
      {u"TakeDecimal", Decimal(123456789012345ull, true), S_OK, Decimal(123456789012345ull, true)},
      {u"TakeBstr", Text(std::u16string_view(u"a\0b", 3)), S_OK, Text(std::u16string_view(u"a\0b", 3))},
      {u"TakeBstr", Long(12), S_OK, Text(u"12")},
      {u"TakeBstr", Empty(), S_OK, Text(u"")},
      {u"TakeBstr", Make(VT_BYREF | VT_BSTR, [](VARIANT& v) { static BSTR t = RefText(); v.pbstrVal = &t; }), S_OK,
       Text(u"by reference")},
      {u"TakeDispatch", Empty(), S_OK, NoDispatch()},
      {u"TakeDispatch", Long(1), DISP_E_TYPEMISMATCH, Empty()},
      {u"Echo", Long(1), S_OK, Long(1)},
      {u"Echo", Null(), S_OK, Null()},
      {u"Echo", Text(u"text"), S_OK, Text(u"text")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "method " << std::string(c.method, c.method + std::char_traits<char16_t>::length(c.method))
                                      << " arg vt " << c.arg.vt);
    // Each value goes once as it is and once inside a by-reference VARIANT,
    // as the host passes its variables.
    CComVariant copy = c.arg;
    for (bool byRef : {false, true}) {
      CallResult r = byRef ? object_.Call(c.method, {Arg::Ref(&copy)}) : object_.Call(c.method, {c.arg});
      EXPECT_EQ(r.hr, c.hr) << r << (byRef ? " (by reference)" : "");
      if (c.hr == S_OK) {
        EXPECT_TRUE(SameValue(r.value, c.expected)) << r << " expected vt " << c.expected.vt;
      } else {
        // A refused single argument is rgvarg[0].
        EXPECT_EQ(r.argErr, 0u);
      }
    }
  }
}

// Echo's parameter is a VARIANT, so the reference arrives unconverted as VT_BYREF|VT_VARIANT.
// Echo's VariantCopyInd then reads through it, so the result is the plain Long(5).
TEST_F(LateBoundCall, VariantParametersReceiveReferencesAsTheyAre) {
  CComVariant target = Long(5);
  CallResult r = object_.Call(u"Echo", {Arg::Ref(&target)});
  ASSERT_TRUE(r.ok()) << r;
  EXPECT_EQ(gadget_->lastEchoVt_, VT_BYREF | VT_VARIANT);
  EXPECT_TRUE(SameValue(r.value, Long(5)));
}

TEST_F(LateBoundCall, ByReferenceParametersWriteBackToTheCaller) {
  // The host's variables: by-reference VARIANTs of the parameters' own types...
  CComVariant text = Text(u"abc");
  // Swap reverses the text and doubles the number: "abc" becomes "cba", and 21 becomes 42.
  CComVariant number = Long(21);
  ASSERT_TRUE(object_.Call(u"Swap", {Arg::Ref(&text), Arg::Ref(&number)}).ok());
  EXPECT_TRUE(SameValue(text, Text(u"cba")));
  EXPECT_TRUE(SameValue(number, Long(42)));

  // ...of other types, converted in and written back with the parameter's type...
  CComVariant digits = Long(123);
  // 123 is converted to the BSTR "123", reversed, and written back as the BSTR "321". 2.0 becomes
  // LONG 2, is doubled, and comes back as VT_I4 4.
  CComVariant real = Real(2.0);
  ASSERT_TRUE(object_.Call(u"Swap", {Arg::Ref(&digits), Arg::Ref(&real)}).ok());
  EXPECT_TRUE(SameValue(digits, Text(u"321")));
  EXPECT_TRUE(SameValue(real, Long(4)));

  // ...typed references, changed in place...
  BSTR raw = SysAllocString(u"xy");
  // These VARIANTs point at local storage. Swap frees the old "xy" and stores a new string in raw,
  // so only the new string is freed here. value goes from 5 to 10.
  LONG value = 5;
  CComVariant rawRef = Make(VT_BYREF | VT_BSTR, [&](VARIANT& v) { v.pbstrVal = &raw; });
  CComVariant valueRef = Make(VT_BYREF | VT_I4, [&](VARIANT& v) { v.plVal = &value; });
  ASSERT_TRUE(object_.Call(u"Swap", {rawRef, valueRef}).ok());
  EXPECT_EQ(std::u16string(raw, SysStringLen(raw)), u"yx");
  EXPECT_EQ(value, 10);
  SysFreeString(raw);

  // ...and plain values, whose changes the caller does not see.
  CallResult r = object_.Call(u"Swap", {u"keep", 1});
  // The plain values are copies the host owns, so only success is checked.
  EXPECT_TRUE(r.ok()) << r;

  // A value that does not convert is refused before the call.
  CComVariant bad = Text(u"x");
  // "x" does not convert to Swap's LONG, which is refused as the last argument.
  CallResult mismatch = object_.Call(u"Swap", {u"t", Arg::Ref(&bad)});
  EXPECT_EQ(mismatch.hr, DISP_E_TYPEMISMATCH);
  EXPECT_EQ(mismatch.argErr, 0u);  // rgvarg[0]: the last argument
  // The refusal happens before Swap runs, so the caller's variable keeps its text.
  EXPECT_TRUE(SameValue(bad, Text(u"x")));
}

// Describe takes a, b, c, and d. The expected texts show the defaults b=7 and c=dflt. An absent d
// arrives as the missing-parameter error and prints "missing". Zero or five arguments fail on the
// count. Leaving out a, whether by Missing or by naming only b, is refused as not optional.
TEST_F(LateBoundCall, OptionalArgumentsTakeTheirDefaults) {
  struct Case {
    std::vector<Arg> args;
    HRESULT hr;
    const char16_t* text;
  } cases[] = {
      {{1}, S_OK, u"a=1 b=7 c=dflt d=missing"},
      {{1, 2}, S_OK, u"a=1 b=2 c=dflt d=missing"},
      {{1, 2, u"x", 3.5}, S_OK, u"a=1 b=2 c=x d=3.5"},
      {{1, Arg::Missing(), u"x"}, S_OK, u"a=1 b=7 c=x d=missing"},
      {{1, Arg::Named(u"C", u"named")}, S_OK, u"a=1 b=7 c=named d=missing"},
      {{Arg::Named(u"d", 5), Arg::Named(u"a", 2)}, S_OK, u"a=2 b=7 c=dflt d=5"},
      {{}, DISP_E_BADPARAMCOUNT, nullptr},
      {{1, 2, u"x", 4, 5}, DISP_E_BADPARAMCOUNT, nullptr},
      {{Arg::Missing()}, DISP_E_PARAMNOTOPTIONAL, nullptr},
      {{Arg::Named(u"b", 2)}, DISP_E_PARAMNOTOPTIONAL, nullptr},
  };
  for (const auto& c : cases) {
    CallResult r = object_.Call(u"Describe", c.args);
    EXPECT_EQ(r.hr, c.hr) << r;
    if (c.text) {
      EXPECT_EQ(r.Text(), c.text);
    }
  }
}

TEST_F(LateBoundCall, WrongNamedArgumentsAreRefused) {
  // By name: GetIDsOfNames knows no such parameter.
  EXPECT_EQ(object_.Call(u"Describe", {1, Arg::Named(u"nosuch", 2)}).hr, DISP_E_UNKNOWNNAME);
  // The parameter ids here count from 0, as NamesAndIds shows with A as 0 and C as 2.
  DISPID describe = DISPID_UNKNOWN;
  ASSERT_EQ(object_.IdOf(u"Describe", &describe), S_OK);
  // By id: a parameter that does not exist, one given twice, or the
  // property-put id on a method. argErr points at the named argument.
  struct Case {
    std::vector<Arg> args;
    std::vector<DISPID> ids;
    UINT argErr;
  } cases[] = {
      {{Arg::Named(u"", 1), Arg::Named(u"", 9)}, {0, 9}, 1},
      {{Arg::Named(u"", 1), Arg::Named(u"", 2)}, {0, 0}, 1},
      {{1, Arg::Named(u"", 2)}, {0}, 0},
      {{Arg::Named(u"", 1)}, {DISPID_PROPERTYPUT}, 0},
      {{Arg::Named(u"", 1)}, {-2}, 0},
  };
  for (const auto& c : cases) {
    // Invoke takes the ids as given, with no name lookup. The cases cover an id no parameter has,
    // one id given twice, a named id repeating the positional a, DISPID_PROPERTYPUT on a method,
    // and a negative id.
    CallResult r = object_.Invoke(describe, DISPATCH_METHOD, c.args, c.ids);
    EXPECT_EQ(r.hr, DISP_E_PARAMNOTFOUND) << r;
    EXPECT_EQ(r.argErr, c.argErr);
  }
}

TEST_F(LateBoundCall, FailingMemberWithErrorInformationRaisesAnException) {
  // Fail stores an error object on the thread and returns kWidgetFailure. Because the host passes
  // an EXCEPINFO, Invoke reports DISP_E_EXCEPTION and copies the code, source and non-ASCII
  // description into it.
  CallResult r = object_.Call(u"Fail", {u"Что-то сломалось"});
  EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(r.scode, kWidgetFailure);
  EXPECT_EQ(r.error(), kWidgetFailure);
  EXPECT_EQ(r.source, u"Widget.Fail");
  EXPECT_EQ(r.description, u"Что-то сломалось");
  // The error information was taken off the thread.
  IErrorInfo* left = nullptr;
  // S_FALSE means no error object is left on the thread.
  EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);

  // Without error information the member's HRESULT comes back as it is.
  CallResult silent = object_.Call(u"FailSilently", {static_cast<int>(E_ACCESSDENIED)});
  // FailSilently returns its argument unchanged as the HRESULT.
  EXPECT_EQ(silent.hr, E_ACCESSDENIED);
  EXPECT_TRUE(silent.source.empty());
}

// With a null EXCEPINFO, Invoke returns the member's own HRESULT. The error object stays on the
// thread, where GetErrorInfo finds it with the description "kept".
TEST_F(LateBoundCall, WithoutAnExceptionRecordTheErrorStaysOnTheThread) {
  DISPID id = DISPID_UNKNOWN;
  ASSERT_EQ(object_.IdOf(u"Fail", &id), S_OK);
  CComVariant arg = Text(u"kept");
  // One positional argument and no named ones.
  DISPPARAMS params{&arg, nullptr, 1, 0};
  EXPECT_EQ(object_.get()->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            kWidgetFailure);
  CComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  ATL::CComBSTR description;
  info->GetDescription(&description);
  EXPECT_EQ(std::u16string(description.m_str, description.Length()), u"kept");
}

// An IDispatch that is not one of the library's objects.
class ForeignDispatch : public IDispatch {
 public:
  // Answers only for IUnknown and IDispatch, so it has no IWidget for TakeWidget to obtain.
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  // Only counts references and never deletes, because the object lives on the test's stack.
  STDMETHOD_(ULONG, Release)() override { return --refs; }
  STDMETHOD(GetTypeInfoCount)(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  // Starts at 1 for the stack owner, which is the count the test expects to be restored.
  std::atomic<ULONG> refs{1};
};

TEST_F(LateBoundCall, ObjectsGoInAndComeOutWithTheirReferenceCountsBalanced) {
  // The module lock count, which must return to this baseline once every object the test made is
  // gone.
  const LONG locks = ATL::_pAtlModule->GetLockCount();
  ForeignDispatch foreign;
  CComPtr<IWidget> widget = CWidget::Make(u"inner");
  const ULONG gadgetRefs = ztest::RefCount(gadget_->GetUnknown());
  const ULONG widgetRefs = ztest::RefCount(widget);
  {
    CallResult same = object_.Call(u"TakeDispatch", {&foreign});
    ASSERT_TRUE(same.ok()) << same;
    EXPECT_EQ(same.vt(), VT_DISPATCH);
    // TakeDispatch hands back the very pointer it received.
    EXPECT_EQ(same.value.pdispVal, &foreign);

    // An interface parameter is given the object's own interface...
    EXPECT_EQ(object_.Call(u"TakeWidget", {static_cast<IDispatch*>(widget.p)}).Text(), u"inner");
    EXPECT_EQ(object_.Call(u"TakeWidget", {NoDispatch()}).Text(), u"null");
    // ...and refuses an object without it.
    CallResult foreignWidget = object_.Call(u"TakeWidget", {&foreign});
    EXPECT_EQ(foreignWidget.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(foreignWidget.argErr, 0u);

    // An interface result reaches the host as VT_DISPATCH it can call.
    CallResult made = object_.Call(u"MakeWidget", {u"made"});
    ASSERT_EQ(made.vt(), VT_DISPATCH) << made;
    EXPECT_EQ(made.Object().Get(u"Name").Text(), u"made");
    // The CallResult holds the only reference to the widget that MakeWidget created.
    EXPECT_EQ(ztest::RefCount(made.value.pdispVal), 1u);

    EXPECT_EQ(object_.Call(u"Fail", {u"x"}).hr, DISP_E_EXCEPTION);
    EXPECT_EQ(object_.Call(u"TakeLong", {u"x"}).hr, DISP_E_TYPEMISMATCH);
  }
  // After all the calls, including the failed ones, every object's count is back where it started.
  EXPECT_EQ(foreign.refs, 1u);
  EXPECT_EQ(ztest::RefCount(widget), widgetRefs);
  EXPECT_EQ(ztest::RefCount(gadget_->GetUnknown()), gadgetRefs);
  widget.Release();
  EXPECT_EQ(ATL::_pAtlModule->GetLockCount(), locks);
}

TEST_F(LateBoundCall, ManyArgumentsOfMixedTypesArriveInOrder) {
  // More floating-point and integer arguments than registers, and a VARIANT by value.
  CallResult r = object_.Call(u"Mixed", {1.5, Single(0.25f), 3, 4.0, Hyper(5), u"6", Short(7), 8.0, Single(9.5f),
                                         10.0, u"abcd", 12.0, 13.0, 14.0, 15});
  ASSERT_TRUE(r.ok()) << r;
  EXPECT_EQ(r.vt(), VT_R8);
  EXPECT_DOUBLE_EQ(r.Double(), 1.5 + 0.25 + 3 + 4 + 5 + 6 + 7 + 8 + 9.5 + 10 + 4 + 12 + 13 + 14 + 15);
}

// Names are found without regard to case; ids follow the automatic numbering
// (depth 2 for IWidget, 3 for IGadget, the index of the own slot), unless the
// IDL gives one.
TEST_F(LateBoundCall, NamesAndIds) {
  struct Case {
    const char16_t* name;
    DISPID id;
  } cases[] = {
      {u"Name", 0x60020000},     {u"NAME", 0x60020000},    {u"count", 0x60020002},
      {u"Fail", 0x60020003},     {u"failsilently", 0x60020004}, {u"Explicit", 42},
      {u"Echo", 0x60030000},     {u"tAkEbStR", 0x60030001}, {u"Item", 0x60030011},
      {u"MakeWidget", 0x60030013}, {u"Mixed", 0x60030014},
  };
  for (const auto& c : cases) {
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(object_.IdOf(c.name, &id), S_OK);
    EXPECT_EQ(id, c.id);
  }
  std::vector<DISPID> ids;
  // The member id comes first, then one id per parameter name. The unknown name gets
  // DISPID_UNKNOWN, but the known ones are still filled, so C is 2 and A is 0.
  EXPECT_EQ(object_.IdsOf(u"describe", {u"C", u"A", u"none"}, &ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids, (std::vector<DISPID>{0x60030010, 2, 0, DISPID_UNKNOWN}));
  DISPID id = 0;
  EXPECT_EQ(object_.IdOf(u"NoSuchMember", &id), DISP_E_UNKNOWNNAME);
  // A failed lookup overwrites the caller's 0 with DISPID_UNKNOWN.
  EXPECT_EQ(id, DISPID_UNKNOWN);
}

// What Invoke works out about a member on its first call is shared by every
// later call: threads that make the first calls at once must all get through,
// each with its own arguments, whichever of them publishes it.
TEST_F(LateBoundCall, FirstCallsFromManyThreadsAtOnce) {
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  std::vector<std::vector<CallResult>> results(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread wraps the same object.
      LateBoundObject object(object_.get());
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      results[t].push_back(object.Call(u"TakeLong", {Short(static_cast<SHORT>(-t))}));
      results[t].push_back(object.Call(u"Describe", {t, Arg::Named(u"c", u"x")}));
      results[t].push_back(object.Call(u"TakeFloat", {Real(t + 0.5)}));
      // Fourteen ones plus t, where "1" converts to 1 and "a" adds its length 1, so the sum is 14
      // + t.
      results[t].push_back(object.Call(u"Mixed", {1.0, Single(1), t, 1.0, Hyper(1), u"1", Short(1), 1.0, Single(1),
                                                  1.0, u"a", 1.0, 1.0, 1.0, 1}));
      results[t].push_back(object.Call(u"Explicit"));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    ASSERT_EQ(results[t].size(), 5u);
    for (const CallResult& r : results[t]) EXPECT_TRUE(r.ok()) << r;
    EXPECT_EQ(results[t][0].Long(), -t);
    EXPECT_EQ(results[t][1].Text(), u"a=" + std::u16string(1, static_cast<char16_t>(u'0' + t)) + u" b=7 c=x d=missing");
    // t + 0.5 is exact in a float, so the exact comparison in SameValue holds.
    EXPECT_TRUE(SameValue(results[t][2].value, Single(static_cast<float>(t + 0.5))));
    EXPECT_DOUBLE_EQ(results[t][3].Double(), 14.0 + t);
    EXPECT_EQ(results[t][4].Long(), 42);
  }
}

// Creation goes through the registered class object. The module lock rises by one while the gadget
// lives and falls back when it is released. After the registration is destroyed, the ProgID no
// longer resolves and TryCreate reports CO_E_CLASSSTRING.
TEST(LateBoundHost, CreatesByProgIdThroughTheClassObject) {
  const LONG locks = ATL::_pAtlModule->GetLockCount();
  {
    GadgetRegistration registration;
    LateBoundObject gadget = LateBoundObject::Create(u"ZTest.Gadget");
    ASSERT_TRUE(gadget);
    EXPECT_EQ(ATL::_pAtlModule->GetLockCount(), locks + 1);
    EXPECT_TRUE(gadget.Put(u"Name", u"made by name").ok());
    EXPECT_EQ(gadget.Get(u"Name").Text(), u"made by name");
    EXPECT_EQ(ztest::RefCount(gadget.get()), 1u);
  }
  EXPECT_EQ(ATL::_pAtlModule->GetLockCount(), locks);
  LateBoundObject none;
  EXPECT_EQ(LateBoundObject::TryCreate(u"ZTest.Gadget", &none), CO_E_CLASSSTRING);
}

}  // namespace
}  // namespace typeinfo_test
