/*
 * Checks SAFEARRAY creation, bounds, element layout, locking and ownership of element values.
 * Arrays are made with SafeArrayCreate or SafeArrayCreateVector, filled with SafeArrayPutElement,
 * and read back with SafeArrayGetElement or SafeArrayAccessData. CountedObject's count shows each
 * reference an array takes and gives back, and every array is destroyed before its test ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "counted_object.h"
#include "platform/oleauto.h"

TEST(SafeArray, BoundsAndLayoutOfTwoDimensions) {
  // Each bound is {element count, lower bound}, so the upper bound is lower + count - 1: 1 + 3 - 1
  // = 3 and -1 + 2 - 1 = 0.
  SAFEARRAYBOUND bounds[2] = {{3, 1}, {2, -1}};  // first dimension 1..3, second -1..0
  SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(SafeArrayGetDim(psa), 2u);
  EXPECT_EQ(SafeArrayGetElemsize(psa), 4u);
  LONG lower, upper;
  ASSERT_EQ(SafeArrayGetLBound(psa, 1, &lower), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(psa, 1, &upper), S_OK);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 3);
  ASSERT_EQ(SafeArrayGetLBound(psa, 2, &lower), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(psa, 2, &upper), S_OK);
  EXPECT_EQ(lower, -1);
  EXPECT_EQ(upper, 0);
  // Dimensions are numbered from 1, so 0 and 3 are out of range for a two-dimensional array.
  EXPECT_EQ(SafeArrayGetLBound(psa, 3, &lower), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(psa, 0, &upper), DISP_E_BADINDEX);
  // Bounds are kept in reverse order, as the platform keeps them.
  EXPECT_EQ(psa->rgsabound[0].lLbound, -1);
  EXPECT_EQ(psa->rgsabound[1].lLbound, 1);
  VARTYPE vt;
  ASSERT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
  EXPECT_EQ(vt, VT_I4);

  // The first index varies fastest.
  for (LONG j = -1; j <= 0; ++j)
    for (LONG i = 1; i <= 3; ++i) {
      LONG index[2] = {i, j};
      // Storing i * 10 + j makes each element show its own index.
      LONG value = i * 10 + j;
      ASSERT_EQ(SafeArrayPutElement(psa, index, &value), S_OK);
    }
  LONG* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  // The flat offset is (i - 1) + (j + 1) * 3, since the first dimension holds 3 elements; (1, 0)
  // lands at 0 + 1 * 3 = 3.
  EXPECT_EQ(data[0], 9);   // (1, -1)
  EXPECT_EQ(data[1], 19);  // (2, -1)
  EXPECT_EQ(data[3], 10);  // (1, 0)
  // SafeArrayAccessData locked the array, and a locked array cannot be destroyed.
  EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);
  // The lock count is back at zero, so a further unaccess is unexpected.
  EXPECT_EQ(SafeArrayUnaccessData(psa), E_UNEXPECTED);

  // 4 lies past the first dimension's upper bound of 3.
  LONG outside[2] = {4, 0};
  LONG value;
  EXPECT_EQ(SafeArrayGetElement(psa, outside, &value), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayPutElement(psa, outside, &value), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, CreationRejectsWhatItCannotHold) {
  SAFEARRAYBOUND bound = {1, 0};
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_NULL, 1, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
  // 2^16 × 2^16 = 2^32 elements of 4 bytes each, which creation refuses.
  SAFEARRAYBOUND huge[2] = {{0x10000, 0}, {0x10000, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_I4, 2, huge), nullptr);
  // A vector of zero elements is allowed, and its upper bound is 0 + 0 - 1 = -1.
  SAFEARRAY* empty = SafeArrayCreateVector(VT_BSTR, 0, 0);
  ASSERT_NE(empty, nullptr);
  LONG upper;
  ASSERT_EQ(SafeArrayGetUBound(empty, 1, &upper), S_OK);
  EXPECT_EQ(upper, -1);
  EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

// Strings, interfaces and VARIANTs inside an array belong to it: put copies,
// get copies, destroy releases.
TEST(SafeArray, OwnsItsStringsInterfacesAndVariants) {
  CountedObject object;
  {
    SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 0, 2);
    LONG i = 0;
    const char16_t raw[] = u"a\0b";
    // Length 3 keeps the embedded null, which the array must carry through.
    BSTR text = SysAllocStringLen(raw, 3);
    ASSERT_EQ(SafeArrayPutElement(strings, &i, text), S_OK);
    SysFreeString(text);  // the array holds its own copy
    ASSERT_EQ(SafeArrayPutElement(strings, &i, nullptr), S_OK);  // replaces and frees
    BSTR again = SysAllocString(u"kept");
    ASSERT_EQ(SafeArrayPutElement(strings, &i, again), S_OK);
    SysFreeString(again);
    BSTR read = nullptr;
    ASSERT_EQ(SafeArrayGetElement(strings, &i, &read), S_OK);
    EXPECT_EQ(std::u16string(read, SysStringLen(read)), u"kept");
    SysFreeString(read);
    VARTYPE vt;
    ASSERT_EQ(SafeArrayGetVartype(strings, &vt), S_OK);
    EXPECT_EQ(vt, VT_BSTR);
    EXPECT_EQ(SafeArrayDestroy(strings), S_OK);
  }
  {
    SAFEARRAY* objects = SafeArrayCreateVector(VT_DISPATCH, 0, 2);
    LONG i = 1;
    ASSERT_EQ(SafeArrayPutElement(objects, &i, static_cast<IDispatch*>(&object)), S_OK);
    // Putting an interface adds a reference for the array, and getting one adds another for the
    // caller.
    EXPECT_EQ(object.references(), 1u);
    IDispatch* read = nullptr;
    ASSERT_EQ(SafeArrayGetElement(objects, &i, &read), S_OK);
    EXPECT_EQ(object.references(), 2u);
    read->Release();
    VARTYPE vt;
    ASSERT_EQ(SafeArrayGetVartype(objects, &vt), S_OK);
    EXPECT_EQ(vt, VT_DISPATCH);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(objects, &copy), S_OK);
    // The copy takes its own reference, so the count is the original array's 1 plus the copy's 1.
    EXPECT_EQ(object.references(), 2u);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
    EXPECT_EQ(SafeArrayDestroy(objects), S_OK);
    EXPECT_EQ(object.references(), 0u);
  }
  {
    // Lower bound 5 and two elements give indexes 5 and 6.
    SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 5, 2);
    VARIANT item;
    VariantInit(&item);
    item.vt = VT_DISPATCH;
    // item holds no reference of its own to object; the put adds one for the array.
    item.pdispVal = &object;
    LONG i = 6;
    ASSERT_EQ(SafeArrayPutElement(variants, &i, &item), S_OK);
    // Switching item to a BSTR before VariantClear means the clear frees only the string and never
    // releases object, whose reference the test did not take.
    item.vt = VT_BSTR;
    item.bstrVal = SysAllocString(u"text");
    i = 5;
    ASSERT_EQ(SafeArrayPutElement(variants, &i, &item), S_OK);
    VariantClear(&item);
    EXPECT_EQ(object.references(), 1u);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(variants, &copy), S_OK);
    // SafeArrayCopy copies the VARIANT elements too and adds a reference for the dispatch one.
    EXPECT_EQ(object.references(), 2u);
    VARIANT read;
    // read receives its own string, which VariantClear frees below.
    ASSERT_EQ(SafeArrayGetElement(copy, &i, &read), S_OK);
    EXPECT_EQ(read.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(read.bstrVal), u"text");
    VariantClear(&read);
    EXPECT_EQ(SafeArrayDestroy(variants), S_OK);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
    // Destroying both arrays gives back both references.
    EXPECT_EQ(object.references(), 0u);
  }
}
