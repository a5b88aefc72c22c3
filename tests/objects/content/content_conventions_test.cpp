// The conventions every content object shares: the amount helpers over every
// VARIANT type (number amounts with text input through AmountsDiff as the
// host uses it, text amounts directly), the VAT-rate names and the
// VARIANTs of children.

#include "objects/content/content_conventions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "addin/details/conversions.h"
#include "addin/support/value_collection.h"
#include "core/content/common/additional_info.h"
#include "core/content/common/extended_signer.h"
#include "core/content/old/part/amounts_diff.h"
#include "objects/content/common_parts.h"
#include "objects/content/title_parts.h"
#include "objects/poa/extended_signer.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/objects/content/content_test_support.h"

namespace {

using core::zendra::content::old::part::AmountsDiff;
using core::zendra::content::old::part::StructedAdditionalInfo;
using namespace content_test;
using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;

constexpr double kAbsent = 1.7976931348623157e308;

// Each case sets Total to 100 before the put. A refusal therefore shows as the amount still
// reading 100, and the read comes back as VT_R8 whatever type went in.
TEST(AmountPut, TakesNumbersAndTextsAndRefusesEveryOtherType) {
  auto diff = std::make_shared<AmountsDiff>();
  // The false flag leaves the wrapper writable. The ChildVariants tests show that true makes every
  // put fail with kReadOnly.
  const LateBoundObject view(CAmountsDiff::Wrap(diff, false).p);
  // An unrelated dispatch object serves as the VT_DISPATCH case. It must come through the refusal
  // alive, which the last check of the test reads.
  const LateBoundObject other(CStructedAdditionalInfo::Wrap(std::make_shared<StructedAdditionalInfo>(), false).p);

  // Typed clears the whole VARIANT first, so only the member that matches the type needs setting
  // here.
  ATL::CComVariant integer = Typed(VT_INT);
  integer.intVal = 6;
  ATL::CComVariant single(1.5f);
  ATL::CComVariant large = Typed(VT_I8);
  // 2^40 = 1099511627776 is beyond the 32-bit range, so this case shows the 64-bit value reaches
  // the amount whole.
  large.llVal = 1LL << 40;
  // Both VT_BYREF cases point at locals declared here, and these outlive the loop that reads them.
  LONG referred = 8;
  ATL::CComVariant byRef = Typed(VT_BYREF | VT_I4);
  byRef.plVal = &referred;
  // Read as a number, the text stops at the comma, so "13,75" is stored as 13.0, not 13.75.
  ATL::CComBSTR referredText(u"13,75");
  ATL::CComVariant textByRef = Typed(VT_BYREF | VT_BSTR);
  textByRef.pbstrVal = &referredText.m_str;
  // Lo32 = 5 with zero scale makes this decimal the number 5, yet VT_DECIMAL is still refused.
  ATL::CComVariant decimal = Typed(VT_DECIMAL);
  decimal.decVal.Lo32 = 5;
  // A 16-bit integer is refused even though the VT_I4 and VT_I8 cases are accepted.
  ATL::CComVariant shortInt = Typed(VT_I2);
  shortInt.iVal = 3;

  struct Case {
    const char* what;
    Arg value;
    double stored;  // 0: refused with the details below
    const char16_t* details = nullptr;
  };
  // In " 12.5 руб." the leading blank is skipped and the unit after the number is ignored, which
  // gives 12.5.
  const Case cases[] = {
      {"VT_I4", Arg(5), 5.0},
      {"VT_INT", Arg(integer), 6.0},
      {"VT_R4", Arg(single), 1.5},
      {"VT_R8", Arg(2.25), 2.25},
      {"VT_I8", Arg(large), 1099511627776.0},
      {"VT_I4 by reference", Arg(byRef), 8.0},
      {"text", Arg(u" 12.5 руб."), 12.5},
      {"text by reference, decimal comma", Arg(textByRef), 13.0},
      {"VT_EMPTY", Arg(ATL::CComVariant()), 0, u"Unexpected VT_VARIANT: 0"},
      {"VT_BOOL", Arg(true), 0, u"Unexpected VT_VARIANT: 11"},
      {"VT_DECIMAL", Arg(decimal), 0, u"Unexpected VT_VARIANT: 14"},
      {"VT_DISPATCH", Arg(other), 0, u"Unexpected VT_VARIANT: 9"},
      {"VT_I2", Arg(shortInt), 0, u"Unexpected VT_VARIANT: 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    diff->Total = 100.0;
    const CallResult put = view.Put(u"Total", c.value);
    const CallResult read = view.Get(u"Total");
    EXPECT_EQ(read.vt(), VT_R8);
    if (c.details == nullptr) {
      EXPECT_TRUE(put.ok()) << put;
      EXPECT_EQ(read.Double(), c.stored);
    } else {
      // The host sees kWrongVariantType with the qualified property name as source. The
      // description is a fixed heading, a line break, then the VARTYPE number of the rejected
      // value: 11 for VT_BOOL, 9 for VT_DISPATCH.
      EXPECT_EQ(put.error(), kWrongVariantType) << put;
      EXPECT_EQ(put.source, u"AmountsDiff.Total");
      EXPECT_EQ(put.description, std::u16string(u"Неверный тип варианты\n") + c.details);
      EXPECT_EQ(read.Double(), 100.0);
    }
  }
  // A property of the refused object still reads, so the failed put neither released it nor
  // changed it.
  EXPECT_EQ(other.Get(u"Key").Text(), u"");  // the object passed in is untouched and alive
}

// A text that cannot be read as a number fails the put, and the earlier value of 20 stays.
TEST(AmountPut, TextThatIsNoNumberKeepsTheAmount) {
  auto diff = std::make_shared<AmountsDiff>();
  const LateBoundObject view(CAmountsDiff::Wrap(diff, false).p);
  ASSERT_TRUE(view.Put(u"Vat", 20).ok());
  const CallResult letters = view.Put(u"Vat", u"двадцать");
  EXPECT_FALSE(letters.ok());
  EXPECT_EQ(letters.source, u"AmountsDiff.Vat");
  // Only the tail of the description is checked. It carries the message of the failed
  // text-to-double conversion after whatever text precedes it.
  EXPECT_TRUE(EndsWith(letters.description, u"invalid stod argument")) << letters;
  // 1e400 is past the double range, so the conversion fails as out of range instead of storing
  // infinity.
  const CallResult huge = view.Put(u"Vat", u"1e400");
  EXPECT_FALSE(huge.ok());
  EXPECT_TRUE(EndsWith(huge.description, u"stod argument out of range")) << huge;
  EXPECT_EQ(view.Get(u"Vat").Double(), 20.0);

  // The largest double is the model's "absent": it reads back as Empty.
  ASSERT_TRUE(view.Put(u"Vat", kAbsent).ok());
  EXPECT_EQ(view.Get(u"Vat").vt(), VT_EMPTY);
}

// With AmountKind::Text a text is stored unchanged, even when it is no number or uses a comma. A
// number is written with at most precision digits after the point and with trailing zeros dropped:
// 3.14159 at 2 gives "3.14", 12.50 gives "12.5" and 1.0 gives "1".
TEST(AmountPut, TextAmountsKeepTextsAndWriteNumbersAtTheirPrecision) {
  std::string stored;
  // store keeps only the last text handed to it, so a put that throws shows up as stored keeping
  // its previous value.
  const auto store = [&](const std::string& text) { stored = text; };
  struct Case {
    ATL::CComVariant value;
    int precision;
    const char* stored;
  };
  const Case cases[] = {
      {ATL::CComVariant(3.14159), 2, "3.14"}, {ATL::CComVariant(3.14159), 11, "3.14159"},
      {ATL::CComVariant(1.0), 2, "1"},        {ATL::CComVariant(12.50), 2, "12.5"},
      {ATL::CComVariant(10), 11, "10"},       {ATL::CComVariant(u"двенадцать"), 2, "двенадцать"},
      {ATL::CComVariant(u"1,5"), 11, "1,5"},
  };
  for (const Case& c : cases) {
    // A text amount has no number setter, so nullptr takes its place.
    PutAmount(c.value, AmountKind::Text, nullptr, store, c.precision);
    EXPECT_EQ(stored, c.stored);
  }
  // A bool is neither number nor text and throws. The next check shows nothing was stored.
  EXPECT_THROW(PutAmount(ATL::CComVariant(true), AmountKind::Text, nullptr, store, 2), std::exception);
  EXPECT_EQ(stored, "1,5");

  // A plain number amount takes no text at all.
  double number = 0;
  // Even a text that reads as a number is refused by a Number amount. The text input that
  // AmountsDiff.Total accepted above therefore does not come through this path.
  EXPECT_THROW(PutAmount(
                   ATL::CComVariant(u"5"), AmountKind::Number, [&](double value) { number = value; }, nullptr),
               std::exception);
  PutAmount(
      ATL::CComVariant(5), AmountKind::Number, [&](double value) { number = value; }, nullptr);
  EXPECT_EQ(number, 5.0);

  // A text amount never set reads as an empty text, not as Empty.
  ATL::CComVariant read;
  // An empty model text gives an empty BSTR, while the absent number below gives VT_EMPTY.
  ASSERT_EQ(GetAmount(std::string(), &read), S_OK);
  EXPECT_EQ(read.vt, VT_BSTR);
  EXPECT_EQ(FromBstr(read.bstrVal), "");
  ASSERT_EQ(GetAmount(kAbsent, &read), S_OK);
  EXPECT_EQ(read.vt, VT_EMPTY);
  // A null out pointer is refused with E_POINTER and nothing is written.
  EXPECT_EQ(GetAmount(1.0, nullptr), E_POINTER);
}

// Names compare as exact bytes. A capital first letter, a trailing blank or an empty name finds no
// rate.
TEST(VatRateNames, MatchByteForByte) {
  EXPECT_EQ(FindVatRateByName("без НДС"), 0);
  EXPECT_EQ(FindVatRateByName("20/120"), 8);
  EXPECT_EQ(FindVatRateByName("ИсчНалАг"), 7);
  EXPECT_EQ(FindVatRateByName("Без НДС"), std::nullopt);
  EXPECT_EQ(FindVatRateByName("20 "), std::nullopt);
  EXPECT_EQ(FindVatRateByName(""), std::nullopt);
}

// MakeDispatchVariant takes one reference for the variant, and the CComVariant destructor gives it
// back at the end of the block.
TEST(ChildVariants, HoldOneMoreReferenceAndNullIsEmpty) {
  ATL::CComPtr<IStructedAdditionalInfo> child =
      CStructedAdditionalInfo::Wrap(std::make_shared<StructedAdditionalInfo>(), false);
  const ULONG before = ztest::RefCount(child);
  {
    ATL::CComVariant held = MakeDispatchVariant(child);
    EXPECT_EQ(held.vt, VT_DISPATCH);
    EXPECT_EQ(ztest::RefCount(child), before + 1);
  }
  EXPECT_EQ(ztest::RefCount(child), before);
  // A null object becomes VT_EMPTY, not a VT_DISPATCH holding null.
  EXPECT_EQ(MakeDispatchVariant(static_cast<IDispatch*>(nullptr)).vt, VT_EMPTY);
  // MakeStringVariant and FromBstr carry non-ASCII UTF-8 text there and back unchanged.
  const ATL::CComVariant text = MakeStringVariant("Сумма");
  EXPECT_EQ(text.vt, VT_BSTR);
  EXPECT_EQ(FromBstr(text.bstrVal), "Сумма");
}

// The read-only flag belongs to each wrapper, not to the model. The same signer is wrapped
// read-only here and writable below.
TEST(ChildVariants, CollectionHelpersCarryTheOwnersFlag) {
  auto signer = std::make_shared<core::zendra::content::common::ExtendedSigner>();
  const ATL::CComVariant element = CExtendedSigner::WrapToVariant(signer, true);
  ASSERT_EQ(element.vt, VT_DISPATCH);
  const CallResult refused = LateBoundObject(element.pdispVal).Put(u"BoxId", u"x");
  EXPECT_EQ(refused.error(), kReadOnly);
  EXPECT_EQ(refused.source, u"ExtendedSigner.BoxId");

  ATL::CComPtr<IValueCollection> signers = CValueCollection::Create();
  // WrapAndAppend returns the very object it appended, so GetItem(0) below yields the same
  // pointer.
  const LateBoundObject appended(CExtendedSigner::WrapAndAppend(signers, signer, false).p);
  ASSERT_TRUE(appended.Put(u"BoxId", u"box").ok());
  // The writable wrapper writes through to the shared model object.
  EXPECT_EQ(signer->GetBoxId(), "box");
  const LateBoundObject collection(signers.p);
  EXPECT_EQ(collection.Get(u"Count").Long(), 1);
  EXPECT_EQ(collection.Call(u"GetItem", {0}).Object().get(), appended.get());

  ATL::CComPtr<IValueCollection> infos = CValueCollection::Create();
  auto info = std::make_shared<StructedAdditionalInfo>();
  const LateBoundObject readOnly(CStructedAdditionalInfo::WrapAndAppend(infos, info, true).p);
  EXPECT_EQ(readOnly.Put(u"Key", u"x").error(), kReadOnly);
  // A second, writable wrapper over the info that a read-only wrapper already exposes can still
  // change it.
  const ATL::CComVariant writable = CStructedAdditionalInfo::WrapToVariant(info, false);
  EXPECT_TRUE(LateBoundObject(writable.pdispVal).Put(u"Key", u"Ключ").ok());
  EXPECT_EQ(info->Key, "Ключ");
}

}  // namespace
