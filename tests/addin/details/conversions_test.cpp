/*
 * Pins down the conversions between C++ values and COM types: BSTR text in both directions,
 * identifiers, VARIANT results and inputs, booleans that depend on the host level, VARIANT date
 * numbers, string-to-double parsing and subview bounds. Each test checks accepted values and also
 * the exact exception type or message for refused ones, so changing an error text fails here.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "addin/details/conversions.h"
#include "addin/details/host_level.h"
#include "addin/support/value_collection.h"
#include "core/domain/document/document_id.h"
#include "core/domain/id/zendra_id.h"
#include "foundation/core/utils/datetime.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/liberror/exception.h"
#include "foundation/zn1cutils/subview.h"
#include "support/utf_reference.h"
#include "tests/addin/host_level_for.h"

namespace {

using namespace std::string_literals;

// Uses the stored length, not the first NUL, so embedded NULs survive; a null BSTR reads as empty.
std::u16string Text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// Owns a BSTR made by the code under test.
struct Bstr {
  explicit Bstr(BSTR b) : b(b) {}
  ~Bstr() { SysFreeString(b); }
  BSTR b;
};

TEST(Conversions, TextBothWays) {
  EXPECT_EQ(FromBstr(nullptr), "");
  // The explicit length of 4 keeps the embedded NUL, and FromBstr must carry it into the UTF-8
  // result.
  Bstr withNul(SysAllocStringLen(u"a\0бв", 4));
  EXPECT_EQ(FromBstr(withNul.b), "a\0бв"s);

  // Empty input gives a non-null BSTR of length zero, not a null pointer.
  Bstr empty(ToBstr(std::string(), "UTF-8"));
  ASSERT_NE(empty.b, nullptr);
  EXPECT_EQ(SysStringLen(empty.b), 0u);
  Bstr nul(ToBstr("a\0бв"s, "UTF-8"));
  EXPECT_EQ(Text(nul.b), u"a\0бв"s);
  Bstr cp1251(ToBstr("\xEF\xF0\xE8", 3, "CP1251"));
  EXPECT_EQ(Text(cp1251.b), u"при");
  // A lone 0xFF byte is not valid UTF-8 and must throw rather than be replaced.
  EXPECT_ANY_THROW(ToBstr("\xFF", "UTF-8"));
}

// Text crosses the boundary as iconv converts it: the same characters, or the
// same exception for ill-formed input; a VARIANT result ends at the first NUL.
TEST(Conversions, TextAsIconv) {
  // Each UTF-8 input's ToBstr result, or its exception, must equal what iconv produces; the input
  // is printed in hex on failure.
  for (const std::string& input : ztest::Utf8Inputs()) {
    const ztest::Converted expected = ztest::IconvFromUtf8(input);
    EXPECT_EQ(ztest::Capture([&] {
                Bstr text(ToBstr(input, "UTF-8"));
                return Text(text.b);
              }),
              expected)
        << ztest::Hex(input);
    // The VARIANT path expects iconv's UTF-16 bytes cut at the first NUL. They are read as
    // char16_t units, c_str ends the copy there, and BytesOf turns the result back into bytes.
    ztest::Converted untilNul = expected;
    untilNul.bytes = ztest::BytesOf(std::u16string(reinterpret_cast<const char16_t*>(expected.bytes.data()),
                                                   expected.bytes.size() / 2)
                                        .c_str());
    EXPECT_EQ(ztest::Capture([&] {
                ATL::CComVariant value = ToVariant(input);
                return Text(value.bstrVal);
              }),
              untilNul)
        << ztest::Hex(input);
  }
  // The reverse direction: length-counted UTF-16 input must convert as iconv converts it.
  for (const std::u16string& input : ztest::Utf16Inputs()) {
    Bstr text(SysAllocStringLen(input.data(), static_cast<UINT>(input.size())));
    EXPECT_EQ(ztest::Capture([&] { return FromBstr(text.b); }), ztest::IconvFromUtf16(input))
        << ztest::Hex(ztest::BytesOf(input));
  }
}

TEST(Conversions, Identifiers) {
  core::zendra::id::BoxId empty("");
  core::zendra::id::BoxId box("0A1B2C3D4E5F6A7B8C9D0E1F2A3B4C5D");
  // The temporary Bstr lives until the end of the full expression, so its BSTR is still valid
  // while Text copies it.
  EXPECT_EQ(Text(Bstr(BoxIdToBstr(empty, false)).b), u"");
  EXPECT_EQ(Text(Bstr(BoxIdToBstr(empty, true)).b), u"");
  // Without the flag a box id becomes a lowercase dashed GUID. With it, the result is 32 lowercase
  // hex digits followed by a fixed suffix. An empty id gives empty text either way.
  EXPECT_EQ(Text(Bstr(BoxIdToBstr(box, false)).b), u"0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d");
  EXPECT_EQ(Text(Bstr(BoxIdToBstr(box, true)).b), u"0a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d@edi.zendra.ru");
  EXPECT_EQ(Text(Bstr(ZendraIdToBstr(empty)).b), u"");
  EXPECT_EQ(Text(Bstr(ZendraIdToBstr(box)).b), u"0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d");
}

TEST(Conversions, VariantResults) {
  ATL::CComVariant nul = ToVariant("a\0b"s);
  ASSERT_EQ(nul.vt, VT_BSTR);
  EXPECT_EQ(Text(nul.bstrVal), u"a");  // a VARIANT's string ends at the first NUL

  // An absent optional still gives a VT_BSTR holding an empty string, not VT_EMPTY.
  ATL::CComVariant absent = ToVariant(std::optional<std::string>());
  ASSERT_EQ(absent.vt, VT_BSTR);
  EXPECT_EQ(Text(absent.bstrVal), u"");
  // The two parts of a document id are joined with nothing between them.
  EXPECT_EQ(Text(ToVariant(core::zendra::document::DocumentId("a", "b")).bstrVal), u"ab");

  constexpr double max = std::numeric_limits<double>::max();
  // The positive maximum, infinity and NaN all come back as VT_EMPTY, while the negative maximum
  // below is kept as VT_R8 with its value.
  EXPECT_EQ(ToVariant(max).vt, VT_EMPTY);
  EXPECT_EQ(ToVariant(std::numeric_limits<double>::infinity()).vt, VT_EMPTY);
  EXPECT_EQ(ToVariant(std::numeric_limits<double>::quiet_NaN()).vt, VT_EMPTY);
  ATL::CComVariant negative = ToVariant(-max);
  EXPECT_EQ(negative.vt, VT_R8);
  EXPECT_EQ(negative.dblVal, -max);

  EXPECT_EQ(ToVariant(ATL::CComPtr<IDispatch>()).vt, VT_EMPTY);
}

TEST(Conversions, NumbersFromVariants) {
  double r8 = 2.5;
  // The by-reference VARIANTs point at a local double and at a CComVariant holding 7, so the
  // conversion must follow one level of reference.
  ATL::CComVariant inner(7);
  VARIANT byRefR8;
  byRefR8.vt = VT_BYREF | VT_R8;
  byRefR8.pdblVal = &r8;
  VARIANT byRefVariant;
  byRefVariant.vt = VT_BYREF | VT_VARIANT;
  byRefVariant.pvarVal = &inner;

  struct Accepted {
    VARIANT value;
    double expected;
  };
  // VT_I4, VT_INT, VT_R4, VT_R8 and VT_I8 are accepted, plain or by reference. 1 << 53 is still
  // exact in a double, so the comparison needs no tolerance.
  const Accepted accepted[] = {
      {ATL::CComVariant(12), 12.0},
      {ATL::CComVariant(-3, VT_INT), -3.0},
      {ATL::CComVariant(1.5f), 1.5},
      {ATL::CComVariant(0.25), 0.25},
      {ATL::CComVariant(static_cast<LONGLONG>(1) << 53), 9007199254740992.0},
      {byRefR8, 2.5},
      {byRefVariant, 7.0},
  };
  for (const Accepted& a : accepted) {
    EXPECT_EQ(VariantToDouble(a.value), a.expected) << "vt " << a.value.vt;
  }

  // Everything else is refused with the type it held.
  const VARTYPE refused[] = {VT_EMPTY, VT_NULL, VT_I2, VT_UI1, VT_UI4, VT_UINT, VT_CY, VT_DECIMAL, VT_BOOL, VT_DATE};
  // Narrower integers such as VT_I2 and VT_UI1 are refused, not widened. The message is a fixed
  // text, a newline, and the vt in decimal.
  for (VARTYPE vt : refused) {
    // Value-initialized, so the union holds zeros and only vt matters.
    VARIANT value{};
    value.vt = vt;
    try {
      VariantToDouble(value);
      ADD_FAILURE() << "accepted vt " << vt;
    } catch (const core::utils::exception::Exception& e) {
      EXPECT_EQ(e.GetId(), 1204);
      std::string number = std::to_string(vt);
      EXPECT_EQ(e.Message(), u"Неверный тип варианты\nUnexpected VT_VARIANT: " + std::u16string(number.begin(), number.end()));
    }
  }
  ATL::CComVariant text(u"12");
  // A BSTR holding digits is refused: no number is parsed from text.
  EXPECT_THROW(VariantToDouble(text), core::utils::exception::Exception);
}

TEST(Conversions, StringsAndObjectsFromVariants) {
  ATL::CComVariant text(u"12,50");
  VARIANT byRef;
  byRef.vt = VT_BYREF | VT_BSTR;
  // byRef points at text's own BSTR, so no second string is owned or freed.
  byRef.pbstrVal = &text.bstrVal;
  EXPECT_TRUE(HoldsString(text));
  EXPECT_TRUE(HoldsString(byRef));
  EXPECT_FALSE(HoldsString(ATL::CComVariant(12)));
  // The reference is followed; a number is refused rather than formatted.
  EXPECT_EQ(VariantToString(byRef), "12,50");
  EXPECT_THROW(VariantToString(ATL::CComVariant(12)), core::utils::exception::Exception);

  ATL::CComPtr<IValueCollection> collection = CValueCollection::Create();
  ATL::CComVariant object(static_cast<IDispatch*>(collection));
  VARIANT objectByRef;
  objectByRef.vt = VT_BYREF | VT_DISPATCH;
  objectByRef.ppdispVal = &object.pdispVal;
  EXPECT_EQ(VariantToDispatch(object), collection.p);
  EXPECT_EQ(VariantToDispatch(objectByRef), collection.p);
  ATL::CComVariant nullDispatch(static_cast<IDispatch*>(nullptr));
  // A null IDispatch comes back as null without throwing. A non-object type throws the fixed
  // message without the vt suffix.
  EXPECT_EQ(VariantToDispatch(nullDispatch), nullptr);
  try {
    VariantToDispatch(ATL::CComVariant(1));
    ADD_FAILURE();
  } catch (const core::utils::exception::Exception& e) {
    EXPECT_EQ(e.Message(), u"Неверный тип варианты");
  }

  // A by-reference VARIANT with a null pointer must throw liberror::Exception with this context.
  VARIANT broken;
  broken.vt = VT_BYREF | VT_I4;
  broken.plVal = nullptr;
  try {
    DerefVariant(broken);
    ADD_FAILURE();
  } catch (const liberror::Exception& e) {
    EXPECT_EQ(e.context, "Unable to deref VARIANT");
  }
}

TEST(Conversions, BooleansFollowTheHostLevel) {
  // By default true is -1. While level 1 is set, true becomes 1 for plain, atomic and optional
  // bools, but a CComVariant built from bool is not affected. After Use(2), true is -1 again, and
  // FromVariantBool accepts both 1 and -1.
  EXPECT_EQ(ToVariantBool(true), -1);
  EXPECT_EQ(ToVariantBool(false), 0);
  // An absent optional converts as false.
  EXPECT_EQ(ToVariantBool(std::optional<bool>()), 0);
  const ztest::HostLevelFor level(1);
  EXPECT_EQ(ToVariantBool(true), 1);
  EXPECT_EQ(ToVariantBool(std::atomic<bool>(true)), 1);
  EXPECT_EQ(ToVariantBool(std::optional<bool>(true)), 1);
  EXPECT_EQ(ATL::CComVariant(true).boolVal, -1);  // a boolean inside a VARIANT is always -1
  level.Use(2);
  EXPECT_EQ(ToVariantBool(true), -1);
  EXPECT_TRUE(FromVariantBool(1));
  EXPECT_TRUE(FromVariantBool(-1));
  EXPECT_FALSE(FromVariantBool(0));
}

TEST(Conversions, Dates) {
  // One day is 864000000000 ticks. Zero maps to 0.0; any other value maps to whole days plus
  // 25569. So 19000 days and one tick give 44569, and both half a day and -1 give 25569.
  constexpr std::int64_t day = 864000000000;
  EXPECT_EQ(TicksToVariantTime(0), 0.0);
  EXPECT_EQ(TicksToVariantTime(19000 * day + 1), 44569.0);
  EXPECT_EQ(TicksToVariantTime(day / 2), 25569.0);  // the time of day is dropped
  EXPECT_EQ(TicksToVariantTime(-1), 25569.0);
  // The dashed and the dotted day-first forms of the same date give the same number.
  EXPECT_EQ(DateStringToVariantTime("2024-01-31"), 45322.0);
  EXPECT_EQ(DateStringToVariantTime("31.01.2024"), 45322.0);
  EXPECT_EQ(ToVariantTime(core::utils::DateTime()), -693593.0);
}

TEST(Conversions, StringToDouble) {
  // Empty text gives 0.0, but blank text throws. Leading whitespace is skipped, and parsing stops
  // at the first character that cannot continue the number, so "12abc" and "12,50" both give 12.
  EXPECT_EQ(StringToDouble(""), 0.0);
  EXPECT_EQ(StringToDouble("12abc"), 12.0);
  EXPECT_EQ(StringToDouble(" \t3.5"), 3.5);
  EXPECT_EQ(StringToDouble("+2.25e1"), 22.5);
  EXPECT_EQ(StringToDouble("-0.5"), -0.5);
  EXPECT_EQ(StringToDouble("12,50"), 12.0);  // the point is the only separator
  // Text with no leading number throws invalid_argument; its type and exact message are fixed.
  for (const char* text : {"abc", "+-1", "  ", "."}) {
    try {
      StringToDouble(text);
      ADD_FAILURE() << text;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "invalid stod argument");
    }
  }
  try {
    // A value too large for a double throws out_of_range rather than giving infinity.
    StringToDouble("1e999");
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "stod argument out of range");
  }
}

TEST(Conversions, Subview) {
  // An offset equal to the length gives an empty view, and a count past the end, even the largest
  // size_t, stops at the end. An offset past the length throws.
  EXPECT_EQ(zn1cutils::subview("hello", 5), "");
  EXPECT_EQ(zn1cutils::subview("hello", 1, 3), "ell");
  EXPECT_EQ(zn1cutils::subview("hello", 1, static_cast<std::size_t>(-1)), "ello");
  EXPECT_EQ(zn1cutils::subview("hello", 3, 10), "lo");
  try {
    zn1cutils::subview("hello", 6);
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid offset");
  }
}

}  // namespace
