// The act of works in the older format as the host reads and fills it: the
// contractor's title with its work items and the customer's title, used
// late-bound over models built here.

#include "objects/content/act_contents.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "core/content/old/act_buyer_title.h"
#include "core/content/old/act_seller_title.h"
#include "core/content/old/part/act_item.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/objects/content/content_test_support.h"

namespace {

using core::zendra::content::old::ActBuyerTitle;
using core::zendra::content::old::ActSellerTitle;
using core::zendra::content::old::part::ActItem;
using namespace content_test;
using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;

// Checks the late-bound views over the older act of works: a single work item, the contractor's
// title with its parts and items, and the customer's title. Each test builds the model directly,
// wraps it with a read-only flag, works through Get, Put and Call, and then checks the model
// fields. Unlike the 552 format, amounts here are plain doubles; the largest double marks an
// absent amount, and the view reports it as Empty. The read-only flag passes from a title to its
// children, and only an item's ExternalCode and the SaveExternalCodes call stay usable under it.
// kAbsent is that marker, the value a fresh item's amounts hold.
constexpr double kAbsent = std::numeric_limits<double>::max();

TEST(ActItem, AmountsAreNumbersOnly) {
  auto item = std::make_shared<ActItem>();
  const LateBoundObject view(CActItem::Wrap(item, false).p);
  // A fresh item's amounts read as Empty, not zero, while its texts read as empty strings.
  for (const char16_t* amount : {u"Price", u"TotalWithVatExcluded", u"Vat", u"Total", u"Quantity"})
    EXPECT_EQ(view.Get(amount).vt(), VT_EMPTY) << Ascii(amount);
  for (const char16_t* text : {u"Name", u"Description", u"UnitCode", u"UnitName", u"AdditionalInfo", u"ExternalCode"})
    EXPECT_EQ(view.Get(text).Text(), u"") << Ascii(text);

  // An integer is accepted and stored as a double, so it reads back as VT_R8 5.0.
  ASSERT_TRUE(view.Put(u"Price", 5).ok());
  const CallResult price = view.Get(u"Price");
  EXPECT_EQ(price.vt(), VT_R8);
  EXPECT_EQ(price.Double(), 5.0);
  EXPECT_EQ(item->Price, 5.0);
  ASSERT_TRUE(view.Put(u"Quantity", -0.125).ok());  // no sign or range check, no rounding
  EXPECT_EQ(item->Quantity, -0.125);

  struct Refused {
    Arg value;
    const char16_t* details;
  };
  // A numeric string, a currency, a decimal, an Empty and a Boolean are each refused, with the
  // VARTYPE number at the end of the description.
  const Refused refused[] = {
      {u"5", u"Unexpected VT_VARIANT: 8"},
      {Arg(Typed(VT_CY)), u"Unexpected VT_VARIANT: 6"},
      {Arg(Typed(VT_DECIMAL)), u"Unexpected VT_VARIANT: 14"},
      {Arg(ATL::CComVariant()), u"Unexpected VT_VARIANT: 0"},
      {true, u"Unexpected VT_VARIANT: 11"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(Ascii(r.details));
    const CallResult put = view.Put(u"Price", r.value);
    EXPECT_EQ(put.error(), kWrongVariantType) << put;
    EXPECT_EQ(put.source, u"ActItem.Price");
    EXPECT_EQ(put.description, std::u16string(u"Неверный тип варианты\n") + r.details);
  }
  // None of the refused puts touched the stored price of 5.
  EXPECT_EQ(item->Price, 5.0);

  // The absent marker put back reads as Empty again.
  ASSERT_TRUE(view.Put(u"Total", kAbsent).ok());
  EXPECT_EQ(view.Get(u"Total").vt(), VT_EMPTY);
}

TEST(ActItem, ReadOnlyItemTakesOnlyItsExternalCode) {
  auto item = std::make_shared<ActItem>();
  item->Name = "Монтаж";
  // Name is set on the model before wrapping, so the read below shows the model's value survives
  // the refusals.
  const LateBoundObject view(CActItem::Wrap(item, true).p);
  for (const char16_t* member : {u"Name", u"Description", u"UnitCode", u"UnitName", u"AdditionalInfo"}) {
    const CallResult put = view.Put(member, u"x");
    EXPECT_EQ(put.error(), kReadOnly) << put;
    EXPECT_EQ(put.source, u"ActItem." + std::u16string(member));
    // Every text refusal carries the same fixed read-only description.
    EXPECT_EQ(put.description, kReadOnlyText);
  }
  for (const char16_t* member : {u"Price", u"TotalWithVatExcluded", u"Vat", u"Total", u"Quantity"})
    EXPECT_EQ(view.Put(member, u"not a number").error(), kReadOnly) << Ascii(member);  // the flag first
  EXPECT_EQ(view.Get(u"Name").Text(), u"Монтаж");
  // The refused amount puts left the price at kAbsent.
  EXPECT_EQ(item->Price, kAbsent);

  // ExternalCode is the one member a read-only item still accepts.
  ASSERT_TRUE(view.Put(u"ExternalCode", u"1С-00042").ok());
  EXPECT_EQ(item->ExternalCode, "1С-00042");
  EXPECT_EQ(view.Get(u"ExternalCode").Text(), u"1С-00042");
}

TEST(ActSellerContent, FillsTheTitleThroughItsPartsAndItems) {
  auto title = std::make_shared<ActSellerTitle>();
  // An item pushed into the model before wrapping shows up as the collection's first element.
  auto earlier = std::make_shared<ActItem>();
  earlier->Name = "Проект";
  title->Items.push_back(earlier);
  const LateBoundObject content(CActSellerContent::Wrap(title, false).p);
  EXPECT_EQ(content.Get(u"Type").Text(), u"XmlAcceptanceCertificateContent");
  EXPECT_EQ(content.Get(u"Date").Double(), kNoDate);

  ASSERT_TRUE(content.Put(u"Date", Date(kAfter1970)).ok());
  EXPECT_EQ(content.Get(u"Date").Double(), kAfter1970);
  // A date before 1970 is accepted but reads back as kNoDate.
  ASSERT_TRUE(content.Put(u"SignatureDate", Date(kBefore1970)).ok());
  EXPECT_EQ(content.Get(u"SignatureDate").Double(), kNoDate);
  for (const char16_t* text : {u"Number", u"Title", u"AdditionalInfo"}) {
    ASSERT_TRUE(content.Put(text, std::u16string(text) + u" акта").ok());
    EXPECT_EQ(content.Get(text).Text(), std::u16string(text) + u" акта");
  }
  EXPECT_EQ(title->Number, "Number акта");
  EXPECT_EQ(title->Title, "Title акта");

  // The children are the title's own parts, the same object on every read.
  const LateBoundObject signer = content.Get(u"Signer").Object();
  EXPECT_EQ(content.Get(u"Signer").Object().get(), signer.get());
  ASSERT_TRUE(signer.Put(u"Surname", u"Иванов").ok());
  EXPECT_EQ(content.Get(u"Signer").Object().Get(u"Surname").Text(), u"Иванов");
  ASSERT_TRUE(content.Get(u"Seller").Object().Put(u"Inn", u"7700000000").ok());
  EXPECT_EQ(title->Seller->Inn, "7700000000");
  ASSERT_TRUE(content.Get(u"Attorney").Object().Put(u"Number", u"Д-1").ok());
  EXPECT_EQ(title->Attorney->Number, "Д-1");
  // Official comes back as an object even though nothing was set on it.
  EXPECT_NE(content.Get(u"Official").Object().get(), nullptr);

  const LateBoundObject items = content.Get(u"Items").Object();
  ASSERT_EQ(items.Get(u"Count").Long(), 1);
  EXPECT_EQ(items.Call(u"GetItem", {0}).Object().Get(u"Name").Text(), u"Проект");
  // AddItem appends to the model and to the same collection object, which now counts 2 with the
  // new item at index 1.
  const LateBoundObject added = content.Call(u"AddItem").Object();
  EXPECT_EQ(content.Get(u"Items").Object().get(), items.get());
  EXPECT_EQ(items.Get(u"Count").Long(), 2);
  EXPECT_EQ(items.Call(u"GetItem", {1}).Object().get(), added.get());
  EXPECT_EQ(added.Get(u"Price").vt(), VT_EMPTY);
  ASSERT_TRUE(added.Put(u"Price", 1500.5).ok());
  ASSERT_EQ(title->Items.size(), 2u);
  EXPECT_EQ(title->Items[1]->Price, 1500.5);

  // Items that other code adds later stay out of the collection.
  title->Items.push_back(std::make_shared<ActItem>());
  // The model now holds 3 items while the collection still counts 2.
  EXPECT_EQ(items.Get(u"Count").Long(), 2);
  // SaveExternalCodes succeeds with that extra item in the model.
  EXPECT_TRUE(content.Call(u"SaveExternalCodes").ok());

  // A null out pointer still makes AddItem append to the model: 2 items from the view, 3 with the
  // pushed item, 4 after this call. get_Items with a null pointer also returns E_POINTER.
  ATL::CComPtr<IActSellerContent> direct = CActSellerContent::Wrap(title, false);
  EXPECT_EQ(direct->AddItem(nullptr), E_POINTER);
  EXPECT_EQ(title->Items.size(), 4u);
  EXPECT_EQ(direct->get_Items(nullptr), E_POINTER);
}

TEST(ActSellerContent, ReadOnlyTitleRefusesEveryChangeAndItsChildrenToo) {
  auto title = std::make_shared<ActSellerTitle>();
  title->Number = "17";
  title->Items.push_back(std::make_shared<ActItem>());
  // The title has a number and one item before it is wrapped read-only.
  const LateBoundObject content(CActSellerContent::Wrap(title, true).p);
  struct Case {
    const char16_t* member;
    Arg value;
  };
  const Case puts[] = {{u"Date", Arg(Date(kAfter1970))},
                       {u"Number", u"18"},
                       {u"Title", u"t"},
                       {u"SignatureDate", Arg(Date(kAfter1970))},
                       {u"AdditionalInfo", u"a"}};
  for (const Case& c : puts) {
    const CallResult put = content.Put(c.member, c.value);
    EXPECT_EQ(put.error(), kReadOnly) << put;
    EXPECT_EQ(put.source, u"ActSellerContent." + std::u16string(c.member));
  }
  const CallResult add = content.Call(u"AddItem");
  EXPECT_EQ(add.error(), kReadOnly) << add;
  EXPECT_EQ(add.source, u"ActSellerContent.AddItem");
  EXPECT_EQ(title->Items.size(), 1u);
  EXPECT_EQ(content.Get(u"Number").Text(), u"17");
  // SaveExternalCodes still succeeds on a read-only title.
  EXPECT_TRUE(content.Call(u"SaveExternalCodes").ok());

  EXPECT_EQ(content.Get(u"Signer").Object().Put(u"Surname", u"x").error(), kReadOnly);
  EXPECT_EQ(content.Get(u"Seller").Object().Put(u"Name", u"x").error(), kReadOnly);
  EXPECT_EQ(content.Get(u"Attorney").Object().Put(u"Number", u"x").error(), kReadOnly);
  const LateBoundObject item = content.Get(u"Items").Object().Call(u"GetItem", {0}).Object();
  // Items reached through a read-only title are read-only too, yet they still take an
  // ExternalCode.
  EXPECT_EQ(item.Put(u"Price", 1).error(), kReadOnly);
  EXPECT_TRUE(item.Put(u"ExternalCode", u"код").ok());
}

TEST(ActBuyerContent, SettersMarkTheValuesPresentAndReadOnlyRefuses) {
  auto title = std::make_shared<ActBuyerTitle>();
  const LateBoundObject content(CActBuyerContent::Wrap(title, false).p);
  EXPECT_EQ(content.Get(u"Type").Text(), u"XmlAcceptanceCertificateBuyerTitle");
  EXPECT_EQ(content.Get(u"SignatureDate").Double(), kNoDate);
  // An empty text still marks Complaints present, so presence holds exactly that bit.
  ASSERT_TRUE(content.Put(u"Complaints", u"").ok());
  EXPECT_EQ(title->GetPresence(), ActBuyerTitle::kComplaints);
  ASSERT_TRUE(content.Put(u"AdditionalInfo", u"Без замечаний").ok());
  ASSERT_TRUE(content.Put(u"SignatureDate", Date(kAfter1970)).ok());
  // Each later put adds its own bit without clearing the earlier ones.
  EXPECT_EQ(title->GetPresence(),
            ActBuyerTitle::kComplaints | ActBuyerTitle::kAdditionalInfo | ActBuyerTitle::kSignatureDate);
  EXPECT_EQ(content.Get(u"AdditionalInfo").Text(), u"Без замечаний");
  EXPECT_EQ(content.Get(u"SignatureDate").Double(), kAfter1970);
  ASSERT_TRUE(content.Get(u"Official").Object().Put(u"Surname", u"Петров").ok());
  EXPECT_EQ(content.Get(u"Official").Object().Get(u"Surname").Text(), u"Петров");

  // A read-only view over the same model refuses puts on the title and on its Signer.
  const LateBoundObject received(CActBuyerContent::Wrap(title, true).p);
  for (const char16_t* member : {u"Complaints", u"AdditionalInfo"}) {
    const CallResult put = received.Put(member, u"x");
    EXPECT_EQ(put.error(), kReadOnly) << put;
    EXPECT_EQ(put.source, u"ActBuyerContent." + std::u16string(member));
  }
  EXPECT_EQ(received.Put(u"SignatureDate", Date(kAfter1970)).source, u"ActBuyerContent.SignatureDate");
  EXPECT_EQ(received.Get(u"Signer").Object().Put(u"Surname", u"x").error(), kReadOnly);
  // Complaints still reads as the empty text it was given; the refused put did not reach the
  // model.
  EXPECT_EQ(received.Get(u"Complaints").Text(), u"");
}

TEST(ActContents, MemberIds) {
  struct Case {
    const LateBoundObject view;
    const char16_t* member;
    DISPID id;
  };
  // Each case wraps a fresh model, since only the member ids are compared.
  const Case cases[] = {
      {LateBoundObject(CActItem::Wrap(std::make_shared<ActItem>(), false).p), u"Price", 0x60020008},
      {LateBoundObject(CActItem::Wrap(std::make_shared<ActItem>(), false).p), u"ExternalCode", 0x60020014},
      {LateBoundObject(CActSellerContent::Wrap(std::make_shared<ActSellerTitle>(), false).p), u"Type", 0x60020000},
      {LateBoundObject(CActSellerContent::Wrap(std::make_shared<ActSellerTitle>(), false).p), u"AddItem", 0x6003000F},
      {LateBoundObject(CActBuyerContent::Wrap(std::make_shared<ActBuyerTitle>(), false).p), u"Attorney", 0x60030008},
  };
  for (const Case& c : cases) {
    DISPID id = 0;
    ASSERT_EQ(c.view.IdOf(c.member, &id), S_OK) << Ascii(c.member);
    EXPECT_EQ(id, c.id) << Ascii(c.member);
  }
}

}  // namespace
