// Both titles of the 552-format act as the host reads and fills them: the
// seller's title with its works, their items and the transfer information,
// and the buyer's title, used late-bound over models built here.

#include "objects/content/act552_contents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/content/old/act552_buyer_title.h"
#include "core/content/old/act552_seller_title.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/objects/content/content_test_support.h"

namespace {

using core::zendra::content::old::Act552BuyerTitle;
using core::zendra::content::old::Act552SellerTitle;
using core::zendra::content::old::part::Act552WorkItem;
using namespace content_test;
using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;

// Checks that the late-bound views over both titles of the 552-format act pass reads and puts
// through to shared models owned by the test. Each test wraps a model with a read-only flag,
// drives it through Get, Put and Call, and then checks the model directly for what was stored and
// which presence bits were set. Children such as works, items, signers and the transfer
// information are reached through the view's collections, and Element returns a collection's
// GetItem result for an index. The read-only tests compare both the error code and the source,
// which is the part's name plus the member.
LateBoundObject Element(const LateBoundObject& owner, const char16_t* collection, int index) {
  return owner.Get(collection).Object().Call(u"GetItem", {index}).Object();
}

TEST(Act552WorkItem, AmountsAreTextsAndNumbersKeepTheirDecimals) {
  auto title = std::make_shared<Act552SellerTitle>();
  const LateBoundObject content(CAct552SellerContent::Wrap(title, false).p);
  const LateBoundObject work = content.Call(u"AddWork").Object();
  const LateBoundObject item = work.Call(u"AddItem").Object();
  // Amounts that were never set read as an empty text rather than as Empty or zero, so the host
  // always gets a string back.
  for (const char16_t* amount : {u"Price", u"Quantity", u"SubtotalWithVatExcluded", u"Vat", u"Subtotal"}) {
    const CallResult unset = item.Get(amount);
    EXPECT_EQ(unset.vt(), VT_BSTR) << Ascii(amount);
    EXPECT_EQ(unset.Text(), u"") << Ascii(amount);
  }
  struct Case {
    const LateBoundObject* view;
    const char16_t* member;
    Arg value;
    const char16_t* read;
  };
  // Each case puts a value and reads it back as text. Price keeps every given decimal (3.14159).
  // Quantity keeps at most 11, so 0.123456789012345 reads as 0.12345678901. Vat and the work's
  // Total keep two, so 3.14159 reads as 3.14. A whole number drops its fraction, so 1.0 reads as
  // 1.
  const Case cases[] = {
      {&item, u"Price", 1234.5, u"1234.5"},
      {&item, u"Price", 3.14159, u"3.14159"},
      {&item, u"Quantity", 1.0, u"1"},
      {&item, u"Quantity", 0.123456789012345, u"0.12345678901"},
      {&item, u"Vat", 3.14159, u"3.14"},
      {&item, u"Subtotal", 12.5, u"12.5"},
      {&item, u"SubtotalWithVatExcluded", u"abc", u"abc"},  // a text is stored as given
      {&work, u"Total", 3.14159, u"3.14"},
      {&work, u"TotalVat", 10, u"10"},
      {&work, u"TotalWithVatExcluded", u"1 000,50", u"1 000,50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(std::u16string(c.member) + u" " + c.read));
    ASSERT_TRUE(c.view->Put(c.member, c.value).ok());
    const CallResult read = c.view->Get(c.member);
    EXPECT_EQ(read.vt(), VT_BSTR);
    EXPECT_EQ(read.Text(), c.read);
  }
  // The item's last Price put was 3.14159, so the model holds exactly that text. A plain text put
  // into SubtotalWithVatExcluded still sets that member's presence bit.
  auto model = title->Works.at(0)->Items.at(0);
  EXPECT_EQ(model->GetPrice(), "3.14159");
  EXPECT_TRUE(model->presence & Act552WorkItem::kSubtotalWithVatExcluded);

  // A Boolean, an Empty and a dispatch value are refused, and each description ends with the
  // VARTYPE number: 11, 0 and 9.
  for (auto [value, details] : {std::pair{Arg(true), u"Unexpected VT_VARIANT: 11"},
                                std::pair{Arg(ATL::CComVariant()), u"Unexpected VT_VARIANT: 0"},
                                std::pair{Arg(Typed(VT_DISPATCH)), u"Unexpected VT_VARIANT: 9"}}) {
    const CallResult put = item.Put(u"Price", value);
    EXPECT_EQ(put.error(), kWrongVariantType) << put;
    EXPECT_EQ(put.source, u"Act552WorkItem.Price");
    EXPECT_EQ(put.description, std::u16string(u"Неверный тип варианты\n") + details);
  }
  // The refused puts leave the earlier value in place.
  EXPECT_EQ(item.Get(u"Price").Text(), u"3.14159");
  // The work's amounts report errors under the work's own name, not the item's.
  EXPECT_EQ(work.Put(u"Total", true).source, u"Act552WorkDescription.Total");
}

TEST(Act552WorkItem, TaxRateNamesMatchByteForByte) {
  auto title = std::make_shared<Act552SellerTitle>();
  const LateBoundObject content(CAct552SellerContent::Wrap(title, false).p);
  const LateBoundObject item = content.Call(u"AddWork").Object().Call(u"AddItem").Object();
  // An item with no rate set reads as this name.
  EXPECT_EQ(item.Get(u"TaxRate").Text(), u"без НДС");
  ASSERT_TRUE(item.Put(u"TaxRate", u"20/120").ok());
  // The name is stored in the model as its enum value, not as text, and reads back as the same
  // name.
  EXPECT_EQ(title->Works.at(0)->Items.at(0)->TaxRate, 8);
  EXPECT_EQ(item.Get(u"TaxRate").Text(), u"20/120");
  // Names are compared exactly, so a capital first letter or a trailing space is enough to refuse.
  // The description ends with the refused name after a line break.
  for (const char16_t* name : {u"Без НДС", u"20 "}) {
    const CallResult put = item.Put(u"TaxRate", name);
    EXPECT_EQ(put.error(), kUnsupportedEnumValue) << put;
    EXPECT_EQ(put.source, u"Act552WorkItem.TaxRate");
    EXPECT_TRUE(EndsWith(put.description, std::u16string(u"\n") + name)) << put;
  }
  // The refused names leave the earlier rate in the model.
  EXPECT_EQ(title->Works.at(0)->Items.at(0)->TaxRate, 8);
}

TEST(Act552SellerContent, FillsTheTitleAndGrowsItsCollections) {
  auto title = std::make_shared<Act552SellerTitle>();
  const LateBoundObject content(CAct552SellerContent::Wrap(title, false).p);
  EXPECT_EQ(content.Get(u"Type").Text(), u"XmlAcceptanceCertificate552");
  // A fresh title starts with all three collections empty.
  for (const char16_t* collection : {u"Signers", u"Grounds", u"Works"})
    EXPECT_EQ(content.Get(collection).Object().Get(u"Count").Long(), 0) << Ascii(collection);
  // An unset date reads as kNoDate rather than Empty.
  EXPECT_EQ(content.Get(u"DocumentDate").Double(), kNoDate);
  EXPECT_EQ(content.Get(u"Currency").Text(), u"");

  // Even an empty text marks the member present, so presence now holds exactly the currency bit.
  ASSERT_TRUE(content.Put(u"Currency", u"").ok());
  EXPECT_EQ(title->presence, Act552SellerTitle::kCurrency);
  for (const char16_t* text :
       {u"CurrencyRate", u"DocumentNumber", u"RevisionNumber", u"DocumentCreator", u"DocumentCreatorBase",
        u"OperationType", u"OperationTitle", u"GovernmentContractInfo", u"DocumentName"}) {
    ASSERT_TRUE(content.Put(text, std::u16string(text) + u" акта").ok());
    EXPECT_EQ(content.Get(text).Text(), std::u16string(text) + u" акта");
  }
  EXPECT_EQ(title->GetRevisionNumber(), "RevisionNumber акта");
  // A date before 1970 is accepted and marks RevisionDate present, yet it reads back as kNoDate. A
  // later date reads back unchanged.
  ASSERT_TRUE(content.Put(u"DocumentDate", Date(kAfter1970)).ok());
  ASSERT_TRUE(content.Put(u"RevisionDate", Date(kBefore1970)).ok());
  EXPECT_EQ(content.Get(u"DocumentDate").Double(), kAfter1970);
  EXPECT_EQ(content.Get(u"RevisionDate").Double(), kNoDate);
  EXPECT_TRUE(title->presence & Act552SellerTitle::kRevisionDate);

  const LateBoundObject signers = content.Get(u"Signers").Object();
  // The view creates its collection object once and returns the same pointer on every read.
  EXPECT_EQ(content.Get(u"Signers").Object().get(), signers.get());
  const LateBoundObject signer = content.Call(u"AddSigner").Object();
  EXPECT_EQ(signers.Get(u"Count").Long(), 1);
  // GetItem returns the very object AddSigner handed out, so changes made through either one reach
  // the same model signer.
  EXPECT_EQ(signers.Call(u"GetItem", {0}).Object().get(), signer.get());
  ASSERT_TRUE(signer.Put(u"BoxId", u"box-1").ok());
  EXPECT_EQ(title->Signers.at(0)->GetBoxId(), "box-1");
  ASSERT_TRUE(content.Call(u"AddGround").Object().Put(u"Name", u"Договор").ok());
  EXPECT_EQ(title->Grounds.at(0)->GetName(), "Договор");
  EXPECT_EQ(content.Get(u"Grounds").Object().Get(u"Count").Long(), 1);

  // A value put through one read of Seller is seen through the next read, because both end on the
  // same model part.
  ASSERT_TRUE(content.Get(u"Seller").Object().Put(u"Inn", u"7700000000").ok());
  EXPECT_EQ(content.Get(u"Seller").Object().Get(u"Inn").Text(), u"7700000000");
  ASSERT_TRUE(content.Get(u"Buyer").Object().Put(u"Name", u"ООО Покупатель").ok());
  ASSERT_TRUE(content.Get(u"AdditionalInfo").Object().Put(u"InfoFileId", u"id-1").ok());
  EXPECT_EQ(title->AdditionalInfo->GetInfoFileId(), "id-1");

  const LateBoundObject transfer = content.Get(u"TransferInfo").Object();
  // Like the collections, the transfer information object is the same on every read.
  EXPECT_EQ(content.Get(u"TransferInfo").Object().get(), transfer.get());
  ASSERT_TRUE(transfer.Put(u"OperationInfo", u"Работы сданы").ok());
  ASSERT_TRUE(transfer.Put(u"CreatedThingTransferDate", Date(kAfter1970)).ok());
  EXPECT_EQ(transfer.Get(u"CreatedThingTransferDate").Double(), kAfter1970);
  EXPECT_EQ(transfer.Get(u"TransferDate").Double(), kNoDate);
  // A new structured entry starts with an empty Key and Value. It is added both to the view's
  // collection and to the model's list.
  const LateBoundObject info = transfer.Call(u"AddStructedAdditionalInfo").Object();
  EXPECT_EQ(info.Get(u"Key").Text(), u"");
  EXPECT_EQ(transfer.Get(u"StructedAdditionalInfos").Object().Get(u"Count").Long(), 1);
  EXPECT_EQ(title->TransferInfo->GetOperationInfo(), "Работы сданы");
  EXPECT_EQ(title->TransferInfo->StructedAdditionalInfos.size(), 1u);

  const LateBoundObject works = content.Get(u"Works").Object();
  const LateBoundObject work = content.Call(u"AddWork").Object();
  ASSERT_TRUE(work.Put(u"StartingDate", Date(kAfter1970)).ok());
  // The Items collection taken before AddItem still counts the new item, because the add goes
  // through the work that owns the collection.
  const LateBoundObject items = work.Get(u"Items").Object();
  const LateBoundObject item = work.Call(u"AddItem").Object();
  EXPECT_EQ(items.Get(u"Count").Long(), 1);
  ASSERT_TRUE(item.Put(u"Name", u"Монтаж").ok());
  ASSERT_TRUE(item.Put(u"ItemAccountDebit", u"20").ok());
  EXPECT_EQ(item.Call(u"AddStructedAdditionalInfo").Object().Get(u"Value").Text(), u"");
  EXPECT_EQ(item.Get(u"StructedAdditionalInfos").Object().Get(u"Count").Long(), 1);
  // The work's items and their extra entries do not add to the title's works, which still count
  // one.
  EXPECT_EQ(works.Get(u"Count").Long(), 1);
  EXPECT_EQ(title->Works.at(0)->Items.at(0)->GetName(), "Монтаж");

  // A second view over the same title has its own children.
  const LateBoundObject other(CAct552SellerContent::Wrap(title, false).p);
  // The new view builds its collection from the model, so it sees the one work added earlier.
  EXPECT_EQ(other.Get(u"Works").Object().Get(u"Count").Long(), 1);
  ASSERT_TRUE(other.Call(u"AddWork").ok());
  EXPECT_EQ(title->Works.size(), 2u);
  EXPECT_EQ(other.Get(u"Works").Object().Get(u"Count").Long(), 2);
  // The first view's collection still counts 1 although the model now holds 2 works. A work added
  // through another view does not reach it.
  EXPECT_EQ(works.Get(u"Count").Long(), 1);

  // Called directly with a null out pointer, AddWork returns E_POINTER but still appends a work to
  // the model, so the count goes from 2 to 3. get_Works with a null pointer also returns
  // E_POINTER.
  ATL::CComPtr<IAct552SellerContent> direct = CAct552SellerContent::Wrap(title, false);
  EXPECT_EQ(direct->AddWork(nullptr), E_POINTER);
  EXPECT_EQ(title->Works.size(), 3u);
  EXPECT_EQ(direct->get_Works(nullptr), E_POINTER);
}

TEST(Act552SellerContent, ReadOnlyTitleRefusesChangesButItsGroundsAndWorksAcceptThem) {
  auto title = std::make_shared<Act552SellerTitle>();
  // The model is filled before wrapping, so the read-only view has one signer, ground, work and
  // item to reach.
  title->AddSigner();
  title->AddGround();
  title->AddWork()->AddItem();
  title->SetDocumentNumber("7");
  const LateBoundObject content(CAct552SellerContent::Wrap(title, true).p);
  struct Case {
    const char16_t* member;
    Arg value;
  };
  // Every scalar member of the title is tried, including the dates. Each refusal names the content
  // part and the member as its source.
  const Case puts[] = {{u"Currency", u"643"},
                       {u"CurrencyRate", u"1"},
                       {u"DocumentDate", Arg(Date(kAfter1970))},
                       {u"DocumentNumber", u"8"},
                       {u"RevisionDate", Arg(Date(kAfter1970))},
                       {u"RevisionNumber", u"1"},
                       {u"DocumentCreator", u"c"},
                       {u"DocumentCreatorBase", u"b"},
                       {u"OperationType", u"t"},
                       {u"OperationTitle", u"o"},
                       {u"GovernmentContractInfo", u"g"},
                       {u"DocumentName", u"n"}};
  for (const Case& c : puts) {
    const CallResult put = content.Put(c.member, c.value);
    EXPECT_EQ(put.error(), kReadOnly) << put;
    EXPECT_EQ(put.source, u"Act552SellerContent." + std::u16string(c.member));
  }
  // The add methods are refused with the same code, so the model's collections keep their sizes.
  for (const char16_t* add : {u"AddSigner", u"AddGround", u"AddWork"}) {
    const CallResult added = content.Call(add);
    EXPECT_EQ(added.error(), kReadOnly) << added;
    EXPECT_EQ(added.source, u"Act552SellerContent." + std::u16string(add));
  }
  EXPECT_EQ(content.Get(u"DocumentNumber").Text(), u"7");
  // Only the number set directly on the model is present; no refused put marked anything.
  EXPECT_EQ(title->presence, Act552SellerTitle::kDocumentNumber);
  EXPECT_EQ(title->Works.size(), 1u);

  // The parties, the signers, the additional information and the transfer
  // information are read-only too...
  EXPECT_EQ(content.Get(u"Seller").Object().Put(u"Inn", u"1").error(), kReadOnly);
  EXPECT_EQ(content.Get(u"Buyer").Object().Put(u"Inn", u"1").error(), kReadOnly);
  // Element goes through the Signers collection, so the refusal also covers children reached by
  // index.
  EXPECT_EQ(Element(content, u"Signers", 0).Put(u"BoxId", u"b").error(), kReadOnly);
  EXPECT_EQ(content.Get(u"AdditionalInfo").Object().Put(u"InfoFileId", u"i").error(), kReadOnly);
  const LateBoundObject transfer = content.Get(u"TransferInfo").Object();
  // The transfer information refuses dates, texts and adds alike when the title is read-only.
  const CallResult date = transfer.Put(u"CreatedThingTransferDate", Date(kAfter1970));
  EXPECT_EQ(date.error(), kReadOnly) << date;
  EXPECT_EQ(date.source, u"Act552ThransferInfo.CreatedThingTransferDate");
  EXPECT_EQ(transfer.Put(u"OperationInfo", u"o").source, u"Act552TransferInfo.OperationInfo");
  EXPECT_EQ(transfer.Call(u"AddStructedAdditionalInfo").error(), kReadOnly);

  // ...while the grounds, the works and the works' items take puts.
  ASSERT_TRUE(Element(content, u"Grounds", 0).Put(u"Number", u"Д-5").ok());
  EXPECT_EQ(title->Grounds.at(0)->GetNumber(), "Д-5");
  const LateBoundObject work = Element(content, u"Works", 0);
  // The work takes an integer total, which the model holds as the text 100.
  ASSERT_TRUE(work.Put(u"Total", 100).ok());
  const LateBoundObject item = Element(work, u"Items", 0);
  ASSERT_TRUE(item.Put(u"TaxRate", u"20").ok());
  ASSERT_TRUE(item.Put(u"Price", 2.5).ok());
  ASSERT_TRUE(work.Call(u"AddItem").ok());
  EXPECT_EQ(title->Works.at(0)->GetTotal(), "100");
  // The rate name "20" is stored as its enum value. AddItem on the work grows its items from 1 to
  // 2.
  EXPECT_EQ(title->Works.at(0)->Items.at(0)->TaxRate, 4);
  EXPECT_EQ(title->Works.at(0)->Items.size(), 2u);
}

TEST(Act552Parts, ReadOnlyPartsRefuseWithTheFlagFirst) {
  auto title = std::make_shared<Act552SellerTitle>();
  auto work = title->AddWork();
  work->AddItem();
  // Only the work is wrapped, and read-only; the items reached through it inherit the flag.
  const LateBoundObject readOnlyWork(CAct552WorkDescription::Wrap(work, true).p);
  const LateBoundObject item = Element(readOnlyWork, u"Items", 0);
  // On a writable item each of these values would be refused for another reason or accepted: an
  // unknown rate, a Boolean price, a plain name. Getting kReadOnly for all three shows the flag is
  // checked before the value.
  for (auto [member, value] :
       {std::pair{u"TaxRate", Arg(u"unknown")}, std::pair{u"Price", Arg(true)}, std::pair{u"Name", Arg(u"n")}}) {
    const CallResult put = item.Put(member, value);
    EXPECT_EQ(put.error(), kReadOnly) << put;
    EXPECT_EQ(put.source, u"Act552WorkItem." + std::u16string(member));
  }
  // The add of a structured entry on the item is refused under the item's own name.
  EXPECT_EQ(item.Call(u"AddStructedAdditionalInfo").source, u"Act552WorkItem.AddStructedAdditionalInfo");
  const CallResult add = readOnlyWork.Call(u"AddItem");
  EXPECT_EQ(add.error(), kReadOnly) << add;
  EXPECT_EQ(add.source, u"Act552WorkDescription.AddItem");
  EXPECT_EQ(readOnlyWork.Put(u"StartingDate", Date(kAfter1970)).error(), kReadOnly);
  // Reads still work on the read-only work, and an unset date gives kNoDate.
  EXPECT_EQ(readOnlyWork.Get(u"CompletionDate").Double(), kNoDate);
  EXPECT_EQ(work->Items.size(), 1u);
  // No refused put set a presence bit, so the work's presence stays 0.
  EXPECT_EQ(work->presence, 0u);
}

TEST(Act552BuyerContent, ReadsAndFillsTheBuyersTitle) {
  auto title = std::make_shared<Act552BuyerTitle>();
  const LateBoundObject content(CAct552BuyerContent::Wrap(title, false).p);
  EXPECT_EQ(content.Get(u"Type").Text(), u"XmlAcceptanceCertificate552BuyerTitle");
  const LateBoundObject signers = content.Get(u"Signers").Object();
  EXPECT_EQ(signers.Get(u"Count").Long(), 0);
  // Both dates start unset and read as kNoDate.
  EXPECT_EQ(content.Get(u"AcceptanceDate").Double(), kNoDate);
  EXPECT_EQ(content.Get(u"CreatedThingAcceptDate").Double(), kNoDate);
  for (const char16_t* text :
       {u"DocumentCreator", u"DocumentCreatorBase", u"OperationType", u"OperationContent", u"CreatedThingInfo"}) {
    ASSERT_TRUE(content.Put(text, std::u16string(text) + u" покупателя").ok());
    EXPECT_EQ(content.Get(text).Text(), std::u16string(text) + u" покупателя");
  }
  ASSERT_TRUE(content.Put(u"AcceptanceDate", Date(kAfter1970)).ok());
  EXPECT_EQ(content.Get(u"AcceptanceDate").Double(), kAfter1970);
  // The date put sets the acceptance date bit in presence.
  EXPECT_TRUE(title->presence & Act552BuyerTitle::kAcceptanceDate);
  const LateBoundObject signer = content.Call(u"AddSigner").Object();
  EXPECT_EQ(content.Get(u"Signers").Object().get(), signers.get());
  EXPECT_EQ(signers.Get(u"Count").Long(), 1);
  EXPECT_EQ(signers.Call(u"GetItem", {0}).Object().get(), signer.get());
  ASSERT_TRUE(content.Get(u"AdditionalInfoId").Object().Put(u"InfoFileId", u"f").ok());

  // A read-only view over the same model sees the signer added through the writable one. Every put
  // or add through it is refused, on the title and on its children alike.
  const LateBoundObject received(CAct552BuyerContent::Wrap(title, true).p);
  EXPECT_EQ(received.Get(u"Signers").Object().Get(u"Count").Long(), 1);
  const CallResult put = received.Put(u"AcceptanceDate", Date(kAfter1970));
  EXPECT_EQ(put.error(), kReadOnly) << put;
  EXPECT_EQ(put.source, u"Act552BuyerContent.AcceptanceDate");
  EXPECT_EQ(received.Call(u"AddSigner").source, u"Act552BuyerContent.AddSigner");
  EXPECT_EQ(received.Put(u"OperationContent", u"x").error(), kReadOnly);
  EXPECT_EQ(Element(received, u"Signers", 0).Put(u"BoxId", u"b").error(), kReadOnly);
  EXPECT_EQ(received.Get(u"AdditionalInfoId").Object().Put(u"InfoFileId", u"g").error(), kReadOnly);
  // The refused AddSigner left the model with its single signer.
  EXPECT_EQ(title->Signers.size(), 1u);
}

TEST(Act552Contents, MemberIds) {
  auto title = std::make_shared<Act552SellerTitle>();
  const LateBoundObject seller(CAct552SellerContent::Wrap(title, false).p);
  const LateBoundObject work = seller.Call(u"AddWork").Object();
  const LateBoundObject item = work.Call(u"AddItem").Object();
  const LateBoundObject buyer(CAct552BuyerContent::Wrap(std::make_shared<Act552BuyerTitle>(), false).p);
  struct Case {
    const LateBoundObject* view;
    const char16_t* member;
    DISPID id;
  };
  // Each case asks the view for a member's id by name and compares it with a fixed value, so
  // moving a member to another id fails here.
  const Case cases[] = {
      {&seller, u"Works", 0x60030008},   {&seller, u"TransferInfo", 0x6003001E},
      {&seller, u"AddWork", 0x60030021}, {&work, u"AddItem", 0x6002000B},
      {&item, u"TaxRate", 0x60020013},   {&item, u"AddStructedAdditionalInfo", 0x60020019},
      {&item, u"Subtotal", 0x60020010},  {&buyer, u"AddSigner", 0x60030010},
  };
  for (const Case& c : cases) {
    // id is zeroed first so that a lookup which leaves it untouched cannot match by chance.
    DISPID id = 0;
    ASSERT_EQ(c.view->IdOf(c.member, &id), S_OK) << Ascii(c.member);
    EXPECT_EQ(id, c.id) << Ascii(c.member);
  }
}

}  // namespace
