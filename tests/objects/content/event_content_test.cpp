// The event content with its correction bases, the ground and the customs
// declaration, used late-bound.

#include "objects/content/event_content.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "addin/support/value_collection.h"
#include "core/content/common/grounds.h"
#include "core/content/old/part/correction_base.h"
#include "core/content/old/part/custom_declaration.h"
#include "core/content/old/part/event_content.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/objects/content/content_test_support.h"

namespace {

using core::zendra::content::old::part::CorrectionBase;
using core::zendra::content::old::part::CustomDeclaration;
using core::zendra::content::old::part::EventContent;
using core::zendra::content::old::part::GroundInfo;
using namespace content_test;
using ztest::CallResult;
using ztest::LateBoundObject;

// Narrows each UTF-16 unit to one char; the member names traced here are ASCII, so the label comes
// out exact.
std::string Utf8(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// A text member reads as empty until put, and putting an empty string already raises its presence
// bit, so the bit records that the member was set rather than that it holds text.
TEST(EventContent, TextsAndDateRaiseTheirBits) {
  auto model = std::make_shared<EventContent>();
  const LateBoundObject view(CEventContent::Wrap(model, false).p);
  // Each member name is paired with the presence bit a put on it must set in the model.
  const std::pair<const char16_t*, std::uint32_t> texts[] = {{u"CostChangeInfo", EventContent::kCostChangeInfo},
                                                             {u"TransferDocDetails", EventContent::kTransferDocDetails},
                                                             {u"OperationContent", EventContent::kOperationContent}};
  for (const auto& [member, bit] : texts) {
    SCOPED_TRACE(Utf8(member));
    EXPECT_EQ(view.Get(member).Text(), u"");
    ASSERT_TRUE(view.Put(member, u"").ok());
    EXPECT_NE(model->presence & bit, 0u);
    ASSERT_TRUE(view.Put(member, u"Изменение цены").ok());
    EXPECT_EQ(view.Get(member).Text(), u"Изменение цены");
  }
  // The model keeps a narrow std::string, so this checks that the Cyrillic text survives the
  // conversion from the host's UTF-16.
  EXPECT_EQ(model->OperationContent, "Изменение цены");

  // An unset date reads back as kNoDate, not as zero.
  EXPECT_EQ(view.Get(u"NotificationDate").Double(), kNoDate);
  ASSERT_TRUE(view.Put(u"NotificationDate", Date(kAfter1970)).ok());
  // The tolerance 1.0 / 86400 is one second, since an automation date counts days.
  EXPECT_NEAR(view.Get(u"NotificationDate").Double(), kAfter1970, 1.0 / 86400);
  EXPECT_NE(model->presence & EventContent::kNotificationDate, 0u);
  // A date before 1970 is taken without error but then reads as kNoDate, the same as a date never
  // set.
  ASSERT_TRUE(view.Put(u"NotificationDate", Date(kBefore1970)).ok());
  EXPECT_EQ(view.Get(u"NotificationDate").Double(), kNoDate);
}

// The collection object is built once per wrapper and grows only through the wrapper's own
// AddCorrectionBase.
TEST(EventContent, CorrectionBasesGrowThroughTheOneCollection) {
  auto model = std::make_shared<EventContent>();
  model->AddCorrectionBase()->SetBaseDocumentName("УПД");
  const LateBoundObject view(CEventContent::Wrap(model, false).p);
  const LateBoundObject bases = view.Get(u"CorrectionBases").Object();
  // A second read of CorrectionBases hands back the same collection object, so a reference held
  // earlier sees later additions.
  EXPECT_EQ(view.Get(u"CorrectionBases").Object().get(), bases.get());
  EXPECT_EQ(bases.Get(u"Count").Long(), 1);
  // GetItem is zero-based; index 0 is the base added to the model before wrapping.
  EXPECT_EQ(bases.Call(u"GetItem", {0}).Object().Get(u"BaseDocumentName").Text(), u"УПД");

  // A new base starts with an empty name and kNoDate for its date.
  const LateBoundObject added = view.Call(u"AddCorrectionBase").Object();
  EXPECT_EQ(added.Get(u"BaseDocumentName").Text(), u"");
  EXPECT_EQ(added.Get(u"BaseDocumentDate").Double(), kNoDate);
  ASSERT_TRUE(added.Put(u"BaseDocumentNumber", u"42").ok());
  ASSERT_EQ(model->CorrectionBases.size(), 2u);
  EXPECT_EQ(model->CorrectionBases[1]->BaseDocumentNumber, "42");
  EXPECT_EQ(bases.Get(u"Count").Long(), 2);
  // The object returned by AddCorrectionBase is the very one stored in the collection, not a
  // second wrapper.
  EXPECT_EQ(bases.Call(u"GetItem", {1}).Object().get(), added.get());

  // Bases that other code adds to the model later are not shown.
  model->AddCorrectionBase();
  EXPECT_EQ(bases.Get(u"Count").Long(), 2);

  // The direct COM interface reaches the null out-pointer paths that late binding cannot pass.
  ATL::CComPtr<IEventContent> direct = CEventContent::Wrap(model, false);
  EXPECT_EQ(direct->get_CorrectionBases(nullptr), E_POINTER);
  EXPECT_EQ(direct->AddCorrectionBase(nullptr), E_POINTER);
  // Four bases: one made before wrapping, one through the view, one straight on the model, and one
  // from the call with a null out pointer.
  EXPECT_EQ(model->CorrectionBases.size(), 4u);  // appended all the same
  ATL::CComPtr<IValueCollection> items;
  // A fresh wrapper builds its collection from the model as it is now, so it counts all four.
  ASSERT_EQ(direct->get_CorrectionBases(&items), S_OK);
  INT count = 0;
  ASSERT_EQ(items->get_Count(&count), S_OK);
  EXPECT_EQ(count, 4);
}

// A read-only wrapper refuses every put, yet AddCorrectionBase still appends to the model and
// hands back a base that is itself read-only.
TEST(EventContent, ReadOnlyRefusesPutsButStillAddsReadOnlyBases) {
  auto model = std::make_shared<EventContent>();
  model->AddCorrectionBase();
  const LateBoundObject view(CEventContent::Wrap(model, true).p);
  for (const char16_t* member : {u"CostChangeInfo", u"TransferDocDetails", u"OperationContent"}) {
    const CallResult put = view.Put(member, u"x");
    EXPECT_EQ(put.error(), kReadOnly);
    // The error source is the interface name and the member, joined by a dot.
    EXPECT_EQ(put.source, u"EventContent." + std::u16string(member));
  }
  EXPECT_EQ(view.Put(u"NotificationDate", Date(1e10)).error(), kReadOnly);
  // No refused put may leave a presence bit behind.
  EXPECT_EQ(model->presence, 0u);

  const CallResult add = view.Call(u"AddCorrectionBase");
  ASSERT_TRUE(add.ok()) << add;
  EXPECT_EQ(model->CorrectionBases.size(), 2u);
  // A base that existed before wrapping is wrapped read-only as well.
  const LateBoundObject existing = view.Get(u"CorrectionBases").Object().Call(u"GetItem", {0}).Object();
  for (const LateBoundObject& base : {add.Object(), existing}) {
    for (const char16_t* member : {u"BaseDocumentName", u"BaseDocumentNumber"})
      EXPECT_EQ(base.Put(member, u"x").source, u"CorrectionBase." + std::u16string(member));
    EXPECT_EQ(base.Put(u"BaseDocumentDate", Date(kAfter1970)).error(), kReadOnly);
    const CallResult info = base.Put(u"AdditionalInfo", u"x");
    EXPECT_EQ(info.error(), kReadOnly);
    EXPECT_EQ(info.source, u"CorrectionBase.AdditionlInfo");
  }
}

// Each field gets its own presence bit, and the mask is the OR of the bits of the fields that were
// put.
TEST(CorrectionBase, FieldsAndTheirBits) {
  auto model = std::make_shared<CorrectionBase>();
  const LateBoundObject view(CCorrectionBase::Wrap(model, false).p);
  ASSERT_TRUE(view.Put(u"BaseDocumentName", u"").ok());
  // Only the name's bit is set, although the string put is empty.
  EXPECT_EQ(model->presence, CorrectionBase::kBaseDocumentName);
  ASSERT_TRUE(view.Put(u"BaseDocumentNumber", u"№ 5").ok());
  ASSERT_TRUE(view.Put(u"BaseDocumentDate", Date(kAfter1970)).ok());
  ASSERT_TRUE(view.Put(u"AdditionalInfo", u"Дополнительно").ok());
  // AdditionalInfo was put as well but adds no bit, so the mask holds only name, number and date.
  EXPECT_EQ(model->presence, CorrectionBase::kBaseDocumentName | CorrectionBase::kBaseDocumentNumber |
                                 CorrectionBase::kBaseDocumentDate);
  EXPECT_EQ(view.Get(u"BaseDocumentNumber").Text(), u"№ 5");
  EXPECT_EQ(view.Get(u"AdditionalInfo").Text(), u"Дополнительно");
  EXPECT_EQ(model->BaseDocumentDate.ToString(), "01.03.2024");

  // A scalar getter with a null out pointer.
  ATL::CComPtr<ICorrectionBase> direct = CCorrectionBase::Wrap(model, false);
  // A null out pointer gives E_POINTER, as on the collection getter.
  EXPECT_EQ(direct->get_AdditionalInfo(nullptr), E_POINTER);
}

// Two wrappers over one model show that read-only is a property of the wrapper, not of the data.
TEST(GroundInfo, FieldsReadOnlyAndHelpers) {
  auto model = std::make_shared<GroundInfo>();
  const LateBoundObject view(CGroundInfo::Wrap(model, false).p);
  const std::pair<const char16_t*, std::uint32_t> texts[] = {
      {u"Name", GroundInfo::kName}, {u"Number", GroundInfo::kNumber}, {u"Info", GroundInfo::kInfo}};
  for (const auto& [member, bit] : texts) {
    ASSERT_TRUE(view.Put(member, u"").ok());
    EXPECT_NE(model->presence & bit, 0u);
    ASSERT_TRUE(view.Put(member, u"Договор поставки").ok());
    EXPECT_EQ(view.Get(member).Text(), u"Договор поставки");
  }
  ASSERT_TRUE(view.Put(u"Date", Date(kAfter1970)).ok());
  EXPECT_NEAR(view.Get(u"Date").Double(), kAfter1970, 1.0 / 86400);

  // This second wrapper shares the model with the writable one above.
  const LateBoundObject readOnly(CGroundInfo::Wrap(model, true).p);
  for (const char16_t* member : {u"Name", u"Number", u"Info"}) {
    const CallResult put = readOnly.Put(member, u"x");
    EXPECT_EQ(put.error(), kReadOnly);
    EXPECT_EQ(put.source, u"GroundInfo." + std::u16string(member));
  }
  // The date put is refused too, and its source names the member like the text puts.
  EXPECT_EQ(readOnly.Put(u"Date", Date(kBefore1970)).source, u"GroundInfo.Date");
  EXPECT_EQ(model->Name, "Договор поставки");
  // The refused put leaves the date set through the writable wrapper in place.
  EXPECT_NEAR(readOnly.Get(u"Date").Double(), kAfter1970, 1.0 / 86400);

  // Grounds of a list are wrapped writable; an added one takes the owner's flag.
  const ATL::CComVariant element = CGroundInfo::WrapToVariant(model);
  ASSERT_EQ(element.vt, VT_DISPATCH);
  EXPECT_TRUE(LateBoundObject(element.pdispVal).Put(u"Info", u"y").ok());
  ATL::CComPtr<IValueCollection> grounds = CValueCollection::Create();
  // WrapAndAppend both wraps the ground and adds it to the given collection, passing the read-only
  // flag on.
  const LateBoundObject appended(CGroundInfo::WrapAndAppend(grounds, model, true).p);
  EXPECT_EQ(appended.Put(u"Info", u"z").error(), kReadOnly);
  // The item at index 0 of the collection is the same object WrapAndAppend returned.
  EXPECT_EQ(LateBoundObject(grounds.p).Call(u"GetItem", {0}).Object().get(), appended.get());
}

// CountryCode and DeclarationNumber behave like the other text members: an empty put sets the bit,
// and a read-only wrapper refuses with a dotted source.
TEST(CustomDeclaration, FieldsAndReadOnly) {
  auto model = std::make_shared<CustomDeclaration>();
  const LateBoundObject view(CCustomDeclaration::Wrap(model, false).p);
  ASSERT_TRUE(view.Put(u"CountryCode", u"").ok());
  EXPECT_EQ(model->presence, CustomDeclaration::kCountryCode);
  ASSERT_TRUE(view.Put(u"CountryCode", u"156").ok());
  ASSERT_TRUE(view.Put(u"DeclarationNumber", u"10702070/010324/0012345").ok());
  EXPECT_EQ(view.Get(u"DeclarationNumber").Text(), u"10702070/010324/0012345");
  const LateBoundObject readOnly(CCustomDeclaration::Wrap(model, true).p);
  for (const char16_t* member : {u"CountryCode", u"DeclarationNumber"}) {
    const CallResult put = readOnly.Put(member, u"x");
    EXPECT_EQ(put.error(), kReadOnly);
    EXPECT_EQ(put.source, u"CustomDeclaration." + std::u16string(member));
  }
  // The refused puts leave the value written through the writable wrapper.
  EXPECT_EQ(model->CountryCode, "156");
}

}  // namespace
