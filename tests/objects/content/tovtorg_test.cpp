// The TovTorg goods-transfer waybill as the host fills and reads it
// late-bound: numbers held as texts, the transfer section, the titles and
// their read-only views.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "core/content/common/extended_signer.h"
#include "core/content/old/newer_buyer_title.h"
#include "core/content/old/tov_torg_seller_title.h"
#include "objects/content/tovtorg_contents.h"
#include "objects/content/tovtorg_parts.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/objects/content/content_test_support.h"

namespace {

using core::zendra::content::old::TovTorgBuyerTitle;
using core::zendra::content::old::TovTorgSellerTitle;
using core::zendra::content::old::part::TovTorgItem;
using namespace content_test;
using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;

// Drives the TovTorg seller and buyer title wrappers through the late-bound host as a script
// would: each test puts or calls a member, reads it back and then checks the underlying model
// object as well. SellerViews builds a model (a fresh one unless one is passed), wraps it with the
// given read-only flag, and fetches the Table and TransferInfo children once so that each test
// starts from three views. Number members accept doubles, integers, texts and by-reference texts,
// and in every case checked they read back as BSTR texts. Other variant types and unknown enum
// texts are refused with an error naming the type and member. Read-only wrappers refuse puts and
// Add calls throughout the tree while gets still answer, and the model's presence bits and
// collection sizes stay as they were.
struct SellerViews {
  // The default argument is evaluated on each construction, so every SellerViews made without a
  // model gets a model of its own.
  explicit SellerViews(std::shared_ptr<TovTorgSellerTitle> made = TovTorgSellerTitle::Create(), bool readOnly = false)
      : model(std::move(made)), title(CTovTorgSellerContent::Wrap(model, readOnly).p) {}

  std::shared_ptr<TovTorgSellerTitle> model;
  LateBoundObject title;
  // Members are initialised in declaration order, so table and transfer can read title here only
  // because they are declared after it; moving them above title would call Get on an empty view.
  LateBoundObject table = title.Get(u"Table").Object();
  LateBoundObject transfer = title.Get(u"TransferInfo").Object();
};

// Each member rounds to a decimal count of its own, and no expected text has trailing zeros. For
// example, 100.7 in Quantity gives "101", 1.23456 in QuantityInPack gives "1.235", 3.14159 in
// Subtotal gives "3.14", and 0.123456789012345 in ItemToRelease keeps eleven decimals.
TEST(TovTorgItem, NumbersAreStoredAsTextsWithTheMembersDecimals) {
  SellerViews views;
  const LateBoundObject line = views.table.Call(u"AddItem").Object();
  // The by-reference variant points at referredText's own BSTR, so referredText has to outlive the
  // loop that puts it.
  ATL::CComBSTR referredText(u"7,5 шт");
  ATL::CComVariant textByRef = Typed(VT_BYREF | VT_BSTR);
  textByRef.pbstrVal = &referredText.m_str;
  // A VT_I4 of 7 is taken like a double and reads back as "7".
  ATL::CComVariant whole = Typed(VT_I4);
  whole.lVal = 7;
  struct Case {
    const LateBoundObject* view;
    const char16_t* member;
    Arg value;
    const char16_t* read;
  };
  const Case cases[] = {
      {&line, u"Quantity", 50.0, u"50"},
      {&line, u"Quantity", 100.7, u"101"},  // no decimals
      {&views.table, u"TotalQuantity", 0.0, u"0"},
      {&line, u"Gross", 1.25, u"1.25"},
      {&line, u"QuantityInPack", 1.23456, u"1.235"},
      {&line, u"Vat", 12.5, u"12.5"},
      {&line, u"Subtotal", 3.14159, u"3.14"},
      {&line, u"Price", 100.0, u"100"},
      {&line, u"Price", u"не число", u"не число"},  // a text is kept as given
      {&line, u"Net", Arg(whole), u"7"},
      {&line, u"ItemToRelease", 0.123456789012345, u"0.12345678901"},
      {&line, u"SubtotalWithVatExcluded", Arg(textByRef), u"7,5 шт"},
      {&views.table, u"TotalGross", 2.0005, u"2.001"},
      {&views.table, u"TotalNet", 1234.5, u"1234.5"},
      {&views.table, u"TotalWithVatExcluded", 10.0, u"10"},
      {&views.table, u"TotalVat", 1.005, u"1"},
      {&views.table, u"Total", u"сто", u"сто"},
  };
  // The read goes through the same view as the put. Because the put is asserted first, a refused
  // put stops at the put and not at the read.
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(std::u16string(c.member) + u" " + c.read));
    const CallResult put = c.view->Put(c.member, c.value);
    ASSERT_TRUE(put.ok()) << put;
    const CallResult read = c.view->Get(c.member);
    ASSERT_EQ(read.vt(), VT_BSTR);
    EXPECT_EQ(read.Text(), c.read);
  }
  // Price was set to 100 and then to a non-number, and the model keeps the later text unparsed.
  EXPECT_EQ(views.model->Table->Items[0]->GetPrice(), "не число");
}

// A new line reads every number as an empty text and TaxRate as its first name. Puts of empty,
// boolean or date variants are refused with kWrongVariantType, and the description carries the
// variant type number: 0, 11 or 7.
TEST(TovTorgItem, OnlyNumbersAndTextsAreTakenAndTheRefusalNamesTheMember) {
  SellerViews views;
  const LateBoundObject line = views.table.Call(u"AddItem").Object();
  // A new line: every number an empty text, the tax rate the first name.
  for (const char16_t* member : {u"QuantityInPack", u"Quantity", u"Gross", u"Net", u"ItemToRelease", u"Price",
                                 u"SubtotalWithVatExcluded", u"Vat", u"Subtotal"}) {
    SCOPED_TRACE(Ascii(member));
    const CallResult read = line.Get(member);
    EXPECT_EQ(read.vt(), VT_BSTR);
    EXPECT_EQ(read.Text(), u"");
  }
  EXPECT_EQ(line.Get(u"TaxRate").Text(), u"без НДС");

  // Vat is given a value first so that the check after the refusals can show that those refusals
  // left the stored "5" alone.
  ASSERT_TRUE(line.Put(u"Vat", 5.0).ok());
  struct Case {
    const char16_t* member;
    Arg value;
    const char16_t* source;
    const char16_t* details;
  };
  const Case cases[] = {
      {u"Vat", Arg(ATL::CComVariant()), u"TovTorgItem.Vat", u"Unexpected VT_VARIANT: 0"},
      {u"Vat", Arg(true), u"TovTorgItem.Vat", u"Unexpected VT_VARIANT: 11"},
      {u"ItemToRelease", Arg(ATL::CComVariant()), u"TovTorgItem.ItemToReleas", u"Unexpected VT_VARIANT: 0"},
      {u"Quantity", Arg(Date(45000.0)), u"TovTorgItem.Quantity", u"Unexpected VT_VARIANT: 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(c.source));
    const CallResult put = line.Put(c.member, c.value);
    EXPECT_EQ(put.error(), kWrongVariantType) << put;
    EXPECT_EQ(put.source, c.source);
    EXPECT_EQ(put.description, std::u16string(u"Неверный тип варианты\n") + c.details);
  }
  EXPECT_EQ(line.Get(u"Vat").Text(), u"5");
  // A refused put on an empty member leaves it empty rather than setting a default.
  EXPECT_EQ(line.Get(u"ItemToRelease").Text(), u"");

  // TaxRate names are matched case-sensitively, so the lower-case text is refused with
  // kUnsupportedEnumValue, and the description echoes the text it was given.
  const CallResult lowerCase = line.Put(u"TaxRate", u"без ндс");
  EXPECT_EQ(lowerCase.error(), kUnsupportedEnumValue) << lowerCase;
  EXPECT_EQ(lowerCase.description, u"Неверное значение перечисления\nбез ндс");
  EXPECT_EQ(lowerCase.source, u"TovTorgItem.TaxRate");
  ASSERT_TRUE(line.Put(u"TaxRate", u"20/120").ok());
  EXPECT_EQ(line.Get(u"TaxRate").Text(), u"20/120");
  // In the model the rate is an enum value, not text: "20/120" is stored as 8 and shown back as
  // "20/120".
  EXPECT_EQ(views.model->Table->Items[0]->GetTaxRate(), 8);
}

// A line added straight to the model before wrapping is visible through the Items collection at
// index 0.
TEST(TovTorgTable, LinesAndTheirInformationAreAddedBeforeTheOutPointerIsLookedAt) {
  auto table = std::make_shared<core::zendra::content::old::part::TovTorgTable>();
  table->AddItem()->SetProduct("Кирпич");
  ATL::CComPtr<ITovTorgTable> direct = CTovTorgTable::Wrap(table, false);
  const LateBoundObject view(direct.p);
  const LateBoundObject items = view.Get(u"Items").Object();
  EXPECT_EQ(items.Call(u"GetItem", {0}).Object().Get(u"Product").Text(), u"Кирпич");
  // AddItem appends the line to the model before it checks the out pointer, so a null pointer
  // gives E_POINTER and the model still grows from 1 to 2 lines.
  EXPECT_EQ(direct->AddItem(nullptr), E_POINTER);
  ASSERT_EQ(table->Items.size(), 2u);
  // The collection's Count follows the model, so it counts the line whose wrapper was never
  // returned.
  EXPECT_EQ(items.Get(u"Count").Long(), 2);
  EXPECT_EQ(direct->get_Items(nullptr), E_POINTER);

  const LateBoundObject line = view.Call(u"AddItem").Object();
  // GetItem on index 2 returns the same dispatch object that AddItem returned, not a second
  // wrapper over that line.
  EXPECT_EQ(items.Call(u"GetItem", {2}).Object().get(), line.get());
  // The infos collection is fetched before anything is added, yet its Count of 1 shows that it
  // reads the line's live list.
  const LateBoundObject infos = line.Get(u"StructedAdditionalInfos").Object();
  const LateBoundObject info = line.Call(u"AddStructedAdditionalInfo").Object();
  ASSERT_TRUE(info.Put(u"Key", u"Партия").ok());
  EXPECT_EQ(infos.Get(u"Count").Long(), 1);
  EXPECT_EQ(table->Items[2]->StructedAdditionalInfos[0]->Key, "Партия");

  // The id is compared with a fixed value, so any change in the id the type information gives this
  // member fails here.
  DISPID id = 0;
  ASSERT_EQ(line.IdOf(u"AddStructedAdditionalInfo", &id), S_OK);
  EXPECT_EQ(id, static_cast<DISPID>(0x60020029));
}

// Three puts raise three presence bits (0x7), and the empty Attachment text counts like any other.
TEST(TovTorgTransferInfo, SectionWaybillsAndChildren) {
  SellerViews views;
  ASSERT_TRUE(views.transfer.Put(u"OperationInfo", u"Передача товара").ok());
  ASSERT_TRUE(views.transfer.Put(u"Attachment", u"").ok());
  // An unset date reads as kNoDate, not as zero or an error.
  EXPECT_EQ(views.transfer.Get(u"TransferDate").Double(), kNoDate);
  ASSERT_TRUE(views.transfer.Put(u"TransferDate", Date(kAfter1970)).ok());
  EXPECT_NEAR(views.transfer.Get(u"TransferDate").Double(), kAfter1970, 1e-8);
  const auto& info = *views.model->TransferInfo;
  EXPECT_EQ(info.GetOperationInfo(), "Передача товара");
  EXPECT_EQ(info.presence, 0x7u);

  const LateBoundObject waybills = views.transfer.Get(u"Waybills").Object();
  const LateBoundObject waybill = views.transfer.Call(u"AddWaybill").Object();
  ASSERT_TRUE(waybill.Put(u"DocumentNumber", u"ТТН-1").ok());
  EXPECT_EQ(waybills.Get(u"Count").Long(), 1);
  EXPECT_EQ(waybills.Call(u"GetItem", {0}).Object().get(), waybill.get());
  ASSERT_EQ(info.Waybills.size(), 1u);
  EXPECT_EQ(info.Waybills[0]->GetDocumentNumber(), "ТТН-1");
  ASSERT_TRUE(views.transfer.Call(u"AddStructedAdditionalInfo").ok());
  EXPECT_EQ(views.transfer.Get(u"StructedAdditionalInfos").Object().Get(u"Count").Long(), 1);

  // Each child getter is called twice, and both calls must yield one object.
  for (const char16_t* child : {u"employee", u"OtherIssuer", u"Waybills", u"StructedAdditionalInfos"}) {
    SCOPED_TRACE(Ascii(child));
    EXPECT_EQ(views.transfer.Get(child).Object().get(), views.transfer.Get(child).Object().get());
  }
  ASSERT_TRUE(views.transfer.Get(u"employee").Object().Put(u"EmployeePosition", u"Кладовщик").ok());
  ASSERT_TRUE(views.transfer.Get(u"OtherIssuer").Object().Put(u"EmployeePosition", u"Экспедитор").ok());
}

// Nine text members and two dates make eleven puts, which raise the eleven presence bits of 0x7FF.
TEST(TovTorgSellerContent, FieldsCollectionsAndChildren) {
  SellerViews views;
  EXPECT_EQ(views.title.Get(u"Type").Text(), u"TovTorg");
  for (const char16_t* member :
       {u"Currency", u"CurrencyRate", u"DocumentNumber", u"RevisionNumber", u"DocumentCreator", u"DocumentCreatorBase",
        u"OperationType", u"GovernmentContractInfo", u"DocumentName"}) {
    SCOPED_TRACE(Ascii(member));
    EXPECT_EQ(views.title.Get(member).Text(), u"");
    const std::u16string text = std::u16string(u"значение ") + member;
    ASSERT_TRUE(views.title.Put(member, text).ok());
    EXPECT_EQ(views.title.Get(member).Text(), text);
  }
  for (const char16_t* member : {u"DocumentDate", u"RevisionDate"}) {
    SCOPED_TRACE(Ascii(member));
    EXPECT_EQ(views.title.Get(member).Double(), kNoDate);
    ASSERT_TRUE(views.title.Put(member, Date(kAfter1970)).ok());
    EXPECT_NEAR(views.title.Get(member).Double(), kAfter1970, 1e-8);
  }
  EXPECT_EQ(views.model->presence, 0x7FFu);
  EXPECT_EQ(views.model->GetCurrencyRate(), "значение CurrencyRate");

  // An empty text still raises its presence flag.
  SellerViews fresh;
  ASSERT_TRUE(fresh.title.Put(u"DocumentName", u"").ok());
  EXPECT_EQ(fresh.model->presence, TovTorgSellerTitle::kDocumentName);

  // Each of these ten children is a VT_DISPATCH, and a second get returns the same object as the
  // first.
  for (const char16_t* child : {u"Seller", u"Buyer", u"Shipper", u"Consignee", u"Carrier", u"Table", u"TransferInfo",
                                u"AdditionalInfoId", u"Signers", u"Grounds"}) {
    SCOPED_TRACE(Ascii(child));
    const CallResult once = views.title.Get(child);
    ASSERT_EQ(once.vt(), VT_DISPATCH);
    EXPECT_EQ(views.title.Get(child).Object().get(), once.Object().get());
  }
  ASSERT_TRUE(views.title.Get(u"Carrier").Object().Put(u"Name", u"ООО Перевозчик").ok());
  EXPECT_EQ(views.model->Carrier->GetName(), "ООО Перевозчик");

  // For each Add method the loop picks the matching collection by name, then checks that Count
  // becomes 1 and that item 0 is the added object.
  for (const char16_t* add : {u"AddGround", u"AddSigner"}) {
    SCOPED_TRACE(Ascii(add));
    const LateBoundObject collection =
        views.title.Get(add == std::u16string(u"AddGround") ? u"Grounds" : u"Signers").Object();
    const LateBoundObject added = views.title.Call(add).Object();
    EXPECT_EQ(collection.Get(u"Count").Long(), 1);
    EXPECT_EQ(collection.Call(u"GetItem", {0}).Object().get(), added.get());
  }
  // Items reached through the collections are writable, and the write lands in the model's
  // Grounds.
  ASSERT_TRUE(views.title.Get(u"Grounds").Object().Call(u"GetItem", {0}).Object().Put(u"Name", u"Договор").ok());
  EXPECT_EQ(views.model->Grounds[0]->GetName(), "Договор");
  ASSERT_TRUE(views.title.Get(u"Signers").Object().Call(u"GetItem", {0}).Object().Put(u"BoxId", u"box").ok());
  ASSERT_EQ(views.model->Signers.size(), 1u);

  // AddSigner's dispatch id is pinned in the same way as the line's AddStructedAdditionalInfo.
  DISPID id = 0;
  ASSERT_EQ(views.title.IdOf(u"AddSigner", &id), S_OK);
  EXPECT_EQ(id, static_cast<DISPID>(0x60030021));
}

// A received title: every put and Add method of the title and of the parts
// it made refuses, while every get answers.
TEST(TovTorgSellerContent, AReceivedTitleAndItsPartsRefuseEveryChange) {
  // The model is filled through its own setters before it is wrapped read-only, and its presence
  // is saved for comparison at the end.
  auto model = std::shared_ptr<TovTorgSellerTitle>(TovTorgSellerTitle::Create());
  model->SetDocumentNumber("ТН-1");
  model->Table->AddItem()->SetQuantity("3");
  model->TransferInfo->AddWaybill()->SetDocumentNumber("ТТН-1");
  model->AddGround()->SetName("Договор");
  model->AddSigner();
  const std::uint32_t presence = model->presence;
  const SellerViews views(model, true);
  // The existing parts are reached through getters and collections, so the test covers the
  // children a read-only title hands out.
  const LateBoundObject line = views.table.Get(u"Items").Object().Call(u"GetItem", {0}).Object();
  const LateBoundObject waybill = views.transfer.Get(u"Waybills").Object().Call(u"GetItem", {0}).Object();
  const LateBoundObject ground = views.title.Get(u"Grounds").Object().Call(u"GetItem", {0}).Object();
  const LateBoundObject signer = views.title.Get(u"Signers").Object().Call(u"GetItem", {0}).Object();
  const LateBoundObject employee = views.transfer.Get(u"employee").Object();
  const LateBoundObject seller = views.title.Get(u"Seller").Object();
  EXPECT_EQ(views.title.Get(u"Type").Text(), u"TovTorg");
  EXPECT_EQ(line.Get(u"Quantity").Text(), u"3");

  struct Case {
    const LateBoundObject* view;
    const char16_t* member;
    Arg value;
    // For children of other parts the source text is not compared. Only the error code and the
    // description are.
    const char16_t* source;  // null for the children of other Parts
    bool method = false;     // called, not put
  };
  const Case cases[] = {
      {&views.title, u"Currency", u"643", u"TovTorgSellerContent.Currency"},
      {&views.title, u"DocumentDate", Date(kAfter1970), u"TovTorgSellerContent.DocumentDate"},
      {&views.title, u"RevisionNumber", u"2", u"TovTorgSellerContent.RevisionNumber"},
      {&views.title, u"DocumentName", u"", u"TovTorgSellerContent.DocumentName"},
      {&views.title, u"AddGround", u"", u"TovTorgSellerContent.AddGround", true},
      {&views.title, u"AddSigner", u"", u"TovTorgSellerContent.AddSigner", true},
      {&views.table, u"Total", 5.0, u"TovTorgTable.Total"},
      {&views.table, u"AddItem", u"", u"TovTorgTable.AddItem", true},
      {&line, u"Product", u"Кирпич", u"TovTorgItem.Product"},
      {&line, u"Quantity", 4.0, u"TovTorgItem.Quantity"},
      {&line, u"ItemToRelease", u"1", u"TovTorgItem.ItemToReleas"},
      {&line, u"TaxRate", u"20", u"TovTorgItem.TaxRate"},
      {&line, u"AddStructedAdditionalInfo", u"", u"TovTorgItem.AddStructedAdditionalInfo", true},
      {&views.transfer, u"OperationInfo", u"x", u"TovTorgTransferInfo.OperationInfo"},
      {&views.transfer, u"TransferDate", Date(kAfter1970), u"TovTorgTransferInfo.TransferDate"},
      {&views.transfer, u"AddWaybill", u"", u"TovTorgTransferInfo.AddWaybill", true},
      {&views.transfer, u"AddStructedAdditionalInfo", u"", u"TovTorgTransferInfo.AddStructedAdditionalInfo", true},
      {&waybill, u"DocumentNumber", u"x", nullptr},
      {&ground, u"Name", u"x", nullptr},
      {&signer, u"BoxId", u"x", nullptr},
      {&employee, u"EmployeePosition", u"x", nullptr},
      {&seller, u"Name", u"x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(c.member));
    // Method cases are called with no arguments, and every other case is a put of its value.
    // Either way the expected error is kReadOnly.
    const CallResult refused = c.method ? c.view->Call(c.member) : c.view->Put(c.member, c.value);
    EXPECT_EQ(refused.error(), kReadOnly) << refused;
    EXPECT_EQ(refused.description, kReadOnlyText);
    if (c.source) {
      EXPECT_EQ(refused.source, c.source);
    }
  }
  // The refusals changed neither the presence bits, nor any collection size, nor the stored
  // quantity.
  EXPECT_EQ(model->presence, presence);
  EXPECT_EQ(model->Table->Items.size(), 1u);
  EXPECT_EQ(model->Grounds.size(), 1u);
  EXPECT_EQ(model->Signers.size(), 1u);
  EXPECT_EQ(model->TransferInfo->Waybills.size(), 1u);
  EXPECT_EQ(line.Get(u"Quantity").Text(), u"3");
}

// The buyer title wraps a model made by make_shared. Its Type reads "TovTorgBuyerTitle", and an
// unset AcceptanceDate reads kNoDate.
TEST(TovTorgBuyerContent, ReadOnlyOverAReceivedTitle) {
  auto model = std::make_shared<TovTorgBuyerTitle>();
  model->SetOperationContent("Товар принят");
  model->AddSigner();
  const LateBoundObject title(CTovTorgBuyerContent::Wrap(model, true).p);
  EXPECT_EQ(title.Get(u"Type").Text(), u"TovTorgBuyerTitle");
  EXPECT_EQ(title.Get(u"OperationContent").Text(), u"Товар принят");
  EXPECT_EQ(title.Get(u"AcceptanceDate").Double(), kNoDate);
  EXPECT_EQ(title.Get(u"Signers").Object().Get(u"Count").Long(), 1);
  for (const char16_t* child : {u"employee", u"OtherIssuer", u"AdditionalInfo", u"Signers"}) {
    SCOPED_TRACE(Ascii(child));
    EXPECT_EQ(title.Get(child).Object().get(), title.Get(child).Object().get());
  }
  const std::pair<const char16_t*, Arg> puts[] = {{u"DocumentCreator", u"x"},
                                                  {u"DocumentCreatorBase", u"x"},
                                                  {u"OperationCode", u"1"},
                                                  {u"OperationContent", u""},
                                                  {u"AcceptanceDate", Date(kAfter1970)}};
  // Each refused put reports its source as "TovTorgBuyerContent." followed by the member name.
  for (const auto& [member, value] : puts) {
    SCOPED_TRACE(Ascii(member));
    const CallResult put = title.Put(member, value);
    EXPECT_EQ(put.error(), kReadOnly) << put;
    EXPECT_EQ(put.source, std::u16string(u"TovTorgBuyerContent.") + member);
  }
  const CallResult add = title.Call(u"AddSigner");
  EXPECT_EQ(add.error(), kReadOnly);
  EXPECT_EQ(add.source, u"TovTorgBuyerContent.AddSigner");
  EXPECT_EQ(title.Get(u"employee").Object().Put(u"EmployeePosition", u"x").error(), kReadOnly);
  EXPECT_EQ(title.Get(u"AdditionalInfo").Object().Call(u"AddStructedAdditionalInfo").error(), kReadOnly);
  EXPECT_EQ(title.Get(u"Signers").Object().Call(u"GetItem", {0}).Object().Put(u"BoxId", u"x").error(), kReadOnly);
  // Only the bit from SetOperationContent is set, so none of the refused puts raised a bit.
  EXPECT_EQ(model->presence, TovTorgBuyerTitle::kOperationContent);
  EXPECT_EQ(model->Signers.size(), 1u);

  // A writable buyer title takes the same calls. The empty DocumentCreator raises kCreator on its
  // own, and AddSigner adds a signer without raising any presence bit.
  auto fresh = std::make_shared<TovTorgBuyerTitle>();
  const LateBoundObject writable(CTovTorgBuyerContent::Wrap(fresh, false).p);
  ASSERT_TRUE(writable.Put(u"DocumentCreator", u"").ok());
  ASSERT_TRUE(writable.Call(u"AddSigner").ok());
  EXPECT_EQ(fresh->presence, TovTorgBuyerTitle::kCreator);
  EXPECT_EQ(fresh->GetDocumentCreator(), "");
  EXPECT_EQ(writable.Get(u"Signers").Object().Get(u"Count").Long(), 1);
}

}  // namespace
