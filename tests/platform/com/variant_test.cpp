/*
 * Exercises the VARIANT helpers from platform/oleauto.h: VariantInit, VariantCopy, VariantCopyInd
 * and VariantClear, with BSTR and SAFEARRAY values alongside. Each test builds VARIANTs by hand,
 * setting vt and the matching union member. It then checks ownership: reference counts read from a
 * CountedObject, string contents read through Text, and whether a copy holds a new allocation or
 * the same pointer. By-reference values are followed by VariantCopyInd, but VariantCopy carries
 * them only as pointers and VariantClear leaves their targets unfreed.
 */
#include <gtest/gtest.h>

#include <string>

#include "counted_object.h"
#include "platform/oleauto.h"

namespace {

// Builds the string from SysStringLen rather than stopping at the first NUL, so a BSTR such as
// u"a\0b" compares as all 3 characters.
std::u16string Text(BSTR b) { return {b, SysStringLen(b)}; }

}  // namespace

TEST(Variant, CopyAndClearKeepOwnership) {
  CountedObject object;
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_DISPATCH;
  source.pdispVal = &object;
  // This AddRef is the reference source owns, so the count starts at 1 and VariantClear(&source)
  // at the end can release it.
  object.AddRef();

  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_EQ(copy.pdispVal, &object);
  // VariantCopy takes its own reference: the count goes from 1 to 2.
  EXPECT_EQ(object.references(), 2u);
  ASSERT_EQ(VariantCopy(&copy, &copy), S_OK);  // to itself: nothing changes
  EXPECT_EQ(object.references(), 2u);

  // Copying over a value clears what was there.
  source.vt = VT_DISPATCH;
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocStringLen(u"a\0b", 3);
  // Copying over copy first releases the dispatch it held, so the count drops from 2 to 1 before
  // the string arrives.
  ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
  EXPECT_EQ(object.references(), 1u);
  EXPECT_EQ(Text(copy.bstrVal), std::u16string(u"a\0b", 3));
  // The string is a fresh allocation, so clearing copy and text below frees two separate strings.
  EXPECT_NE(copy.bstrVal, text.bstrVal);

  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(copy.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(&text), S_OK);
  // Clearing source releases the last reference, the one taken at the top.
  EXPECT_EQ(VariantClear(&source), S_OK);
  EXPECT_EQ(object.references(), 0u);
}

TEST(Variant, DecimalIsCopiedWhole) {
  VARIANT source;
  VariantInit(&source);
  source.decVal.scale = 2;
  source.decVal.sign = DECIMAL_NEG;
  source.decVal.Hi32 = 7;
  source.decVal.Lo64 = 12345;
  source.vt = VT_DECIMAL;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  // Every DECIMAL field is compared, so a copy that moved only part of the value fails one of
  // these checks.
  EXPECT_EQ(copy.vt, VT_DECIMAL);
  EXPECT_EQ(copy.decVal.scale, 2);
  EXPECT_EQ(copy.decVal.sign, DECIMAL_NEG);
  EXPECT_EQ(copy.decVal.Hi32, 7u);
  EXPECT_EQ(copy.decVal.Lo64, 12345u);
}

TEST(Variant, RejectsTypesItCannotHold) {
  VARIANT v;
  VariantInit(&v);
  VARIANT copy;
  VariantInit(&copy);
  // Besides plain types the copy helpers refuse, the list holds a raw VARTYPE number and VT_BYREF
  // and VT_ARRAY combined with VT_EMPTY and VT_NULL; each must be refused by both calls.
  for (VARTYPE vt : {VARTYPE(VT_VARIANT), VARTYPE(VT_HRESULT), VARTYPE(VT_PTR), VARTYPE(VT_LPWSTR),
                     VARTYPE(0x7F), VARTYPE(VT_BYREF | VT_EMPTY), VARTYPE(VT_ARRAY | VT_NULL)}) {
    v.vt = vt;
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE) << vt;
    // A refused clear leaves vt as it was instead of resetting it to VT_EMPTY.
    EXPECT_EQ(v.vt, vt);
    EXPECT_EQ(VariantCopy(&copy, &v), DISP_E_BADVARTYPE) << vt;
  }
}

TEST(Variant, ByReferenceCopiesThePointerOnly) {
  BSTR text = SysAllocString(u"shared");
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_BSTR;
  ref.pbstrVal = &text;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &ref), S_OK);
  // Only the pointer is copied, so copy.pbstrVal still addresses the local text variable.
  EXPECT_EQ(copy.pbstrVal, &text);
  EXPECT_EQ(VariantClear(&copy), S_OK);  // frees nothing it does not own
  // text is still readable because the copy never owned it; the test frees it itself.
  EXPECT_EQ(Text(text), u"shared");
  SysFreeString(text);
}

TEST(Variant, CopyIndResolvesEveryReferenceKind) {
  CountedObject object;
  // No AddRef is made for this pointer, so the count stays 0 except while a resolved copy holds
  // the object.
  IDispatch* dispatch = &object;
  BSTR text = SysAllocStringLen(u"x\0y", 3);
  double real = 2.5;
  VARIANT_BOOL flag = VARIANT_TRUE;
  LONG number = -7;
  DECIMAL dec{};
  dec.Lo64 = 15;
  dec.scale = 1;
  VARIANT inner;
  VariantInit(&inner);
  inner.vt = VT_I2;
  inner.iVal = 42;
  VARIANT inner_ref;  // a VARIANT holding another reference is resolved too
  VariantInit(&inner_ref);
  inner_ref.vt = VT_BYREF | VT_I4;
  inner_ref.plVal = &number;

  struct Case {
    VARTYPE vt;
    void* ref;
    VARTYPE expected;
  } cases[] = {
      {VT_BYREF | VT_R8, &real, VT_R8},          {VT_BYREF | VT_BOOL, &flag, VT_BOOL},
      {VT_BYREF | VT_I4, &number, VT_I4},        {VT_BYREF | VT_BSTR, &text, VT_BSTR},
      {VT_BYREF | VT_DISPATCH, &dispatch, VT_DISPATCH}, {VT_BYREF | VT_DECIMAL, &dec, VT_DECIMAL},
      {VT_BYREF | VT_VARIANT, &inner, VT_I2},    {VT_BYREF | VT_VARIANT, &inner_ref, VT_I4},
  };
  for (const Case& c : cases) {
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = c.vt;
    ref.byref = c.ref;
    VARIANT value;
    VariantInit(&value);
    // VariantCopyInd follows the reference and stores the value itself, so value.vt loses
    // VT_BYREF; for VT_VARIANT it takes the inner VARIANT's type, giving VT_I2 for inner and VT_I4
    // with -7 for inner_ref.
    ASSERT_EQ(VariantCopyInd(&value, &ref), S_OK) << c.vt;
    EXPECT_EQ(value.vt, c.expected) << c.vt;
    switch (c.expected) {
      case VT_R8: EXPECT_EQ(value.dblVal, 2.5); break;
      case VT_BOOL: EXPECT_EQ(value.boolVal, VARIANT_TRUE); break;
      case VT_I4: EXPECT_EQ(value.lVal, -7); break;
      case VT_I2: EXPECT_EQ(value.iVal, 42); break;
      case VT_BSTR:
        EXPECT_EQ(Text(value.bstrVal), std::u16string(u"x\0y", 3));
        EXPECT_NE(value.bstrVal, text);  // an owned copy
        break;
      case VT_DISPATCH:
        EXPECT_EQ(value.pdispVal, &object);
        // The resolved copy took one reference, which VariantClear below gives back.
        EXPECT_EQ(object.references(), 1u);
        break;
      case VT_DECIMAL: EXPECT_EQ(value.decVal.Lo64, 15u); EXPECT_EQ(value.decVal.scale, 1); break;
    }
    // Clearing each resolved value frees its BSTR copy or releases its dispatch reference, so the
    // count is back at 0 after the loop.
    EXPECT_EQ(VariantClear(&value), S_OK);
  }
  EXPECT_EQ(object.references(), 0u);
  SysFreeString(text);
}

TEST(Variant, CopyIndInPlaceAndItsFailures) {
  BSTR text = SysAllocString(u"in place");
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | VT_BSTR;
  v.pbstrVal = &text;
  // Source and destination are the same VARIANT: the reference is replaced by an owned copy of the
  // string, which is why v is cleared and text is still freed on its own.
  ASSERT_EQ(VariantCopyInd(&v, &v), S_OK);
  EXPECT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(Text(v.bstrVal), u"in place");
  VariantClear(&v);
  SysFreeString(text);

  VARIANT null_ref;
  VariantInit(&null_ref);
  null_ref.vt = VT_BYREF | VT_I4;
  null_ref.plVal = nullptr;
  // A by-reference VARIANT whose pointer is null is refused rather than followed.
  EXPECT_EQ(VariantCopyInd(&v, &null_ref), E_INVALIDARG);

  VARIANT target;
  VariantInit(&target);
  VARIANT double_ref;
  VariantInit(&double_ref);
  double_ref.vt = VT_BYREF | VT_VARIANT;
  double_ref.pvarVal = &target;
  VARIANT outer;
  VariantInit(&outer);
  outer.vt = VT_BYREF | VT_VARIANT;
  outer.pvarVal = &double_ref;
  // Two levels of by-reference VARIANT are refused, while a by-reference VARIANT whose target
  // holds a by-reference number is resolved, as the previous test shows.
  EXPECT_EQ(VariantCopyInd(&v, &outer), E_INVALIDARG);
}

TEST(Variant, ArraysAreCopiedDeep) {
  // A two-element vector with lower bound 0; only index 1 is set, so element 0 stays a null BSTR.
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
  LONG index = 1;
  BSTR item = SysAllocString(u"second");
  ASSERT_EQ(SafeArrayPutElement(array, &index, item), S_OK);
  // SafeArrayPutElement stores its own copy of the BSTR, so item can be freed at once.
  SysFreeString(item);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_BSTR;
  v.parray = array;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
  // The deep copy has its own array and strings, so clearing copy and v below frees each once.
  ASSERT_NE(copy.parray, array);
  BSTR read = nullptr;
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &read), S_OK);
  EXPECT_EQ(Text(read), u"second");
  SysFreeString(read);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(VariantClear(&v), S_OK);
}
