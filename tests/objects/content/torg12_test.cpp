// The Torg-12 goods waybill as the host fills and reads it late-bound: the
// lines keeping the commons and totals current, manual totals, the seller's
// fields and parts, and both titles read-only.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/content/old/torg12_buyer_title.h"
#include "core/content/old/torg12_seller_title.h"
#include "objects/content/torg12_contents.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/objects/content/content_test_support.h"

namespace {

using core::zendra::content::old::Torg12BuyerTitle;
using core::zendra::content::old::Torg12SellerTitle;
using namespace content_test;
using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;

// This is the HRESULT a totals put returns while manual initialization is off. The test compares
// it as a plain value.
constexpr HRESULT kManualInitializationOff = static_cast<HRESULT>(0x8004048Fu);

// Members are initialized in declaration order. The model must come before title, and title before
// commons and totals, because their default initializers read title.
struct SellerViews {
  // The default argument creates a fresh writable title. Tests pass a prepared model and true to
  // get a read-only view.
  explicit SellerViews(std::shared_ptr<Torg12SellerTitle> made = Torg12SellerTitle::Create(), bool readOnly = false)
      : model(std::move(made)), title(CTorg12SellerContent::Wrap(model, readOnly).p) {}

  std::shared_ptr<Torg12SellerTitle> model;
  LateBoundObject title;
  // Commons and totals are fetched once here. Since the title caches its children, these are the
  // same objects any later Get returns.
  LateBoundObject commons = title.Get(u"Commons").Object();
  LateBoundObject totals = title.Get(u"Totals").Object();
};

// Each step puts one value on a line and checks the sums it should move (or
// leave alone) on the commons and the totals.
TEST(Torg12RunningTotals, EachLineChangeReachesTheSumsAsADifference) {
  SellerViews views;
  const LateBoundObject first = views.title.Call(u"AddItem").Object();
  const LateBoundObject second = views.title.Call(u"AddItem").Object();
  // One expectation: which sums view to read, the member on it, and the exact double it must hold
  // after the step.
  struct Expect {
    const LateBoundObject* sums;
    const char16_t* member;
    double value;
  };
  struct Step {
    const LateBoundObject* line;
    const char16_t* member;
    Arg value;
    std::vector<Expect> expected;
  };
  const LateBoundObject* commons = &views.commons;
  const LateBoundObject* totals = &views.totals;
  // Steps run in order and their effects accumulate. First Quantity 5 gives 5; changing it to 3
  // applies -2, giving 3; second's 2.5 brings the sum to 5.5. The same holds for Total: 118, then
  // +20 from the second line, gives 138.
  const Step steps[] = {
      {&first, u"Quantity", 5.0, {{commons, u"TotalQuantity", 5}, {totals, u"Quantity", 5}}},
      {&first, u"Quantity", 3.0, {{commons, u"TotalQuantity", 3}, {totals, u"Quantity", 3}}},
      {&second, u"Quantity", 2.5, {{commons, u"TotalQuantity", 5.5}, {totals, u"Quantity", 5.5}}},
      {&first, u"ParcelsQuantity", 3, {{commons, u"TotalParcelsQuantity", 3}, {totals, u"ParcelsQuantity", 3}}},
      {&first, u"ParcelsQuantity", 10, {{commons, u"TotalParcelsQuantity", 10}, {totals, u"ParcelsQuantity", 10}}},
      {&first, u"GrossQuantity", 12.5, {{commons, u"TotalGrossQuantity", 12.5}, {totals, u"GrossQuantity", 12.5}}},
      {&first, u"Total", 118.0, {{commons, u"TotalSum", 118}, {totals, u"Total", 118}}},
      {&second, u"Total", 20.0, {{commons, u"TotalSum", 138}, {totals, u"Total", 138}}},
      // VAT and the amount without it reach the totals, never the commons.
      {&first, u"Vat", 18.0, {{totals, u"Vat", 18}, {commons, u"TotalSum", 138}}},
      {&first, u"TotalWithVatExcluded", 100.0, {{totals, u"TotalWithVatExcluded", 100}, {commons, u"TotalSum", 138}}},
      // The price and the parcel capacity publish nothing.
      {&first, u"Price", 39.5, {{totals, u"Total", 138}, {commons, u"TotalSum", 138}}},
      {&first, u"ParcelCapacity", 7, {{totals, u"ParcelsQuantity", 10}, {commons, u"TotalParcelsQuantity", 10}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(Ascii(step.member));
    // Each step's put must succeed before its sums are read. A failed put would make every later
    // expected number wrong.
    const CallResult put = step.line->Put(step.member, step.value);
    ASSERT_TRUE(put.ok()) << put;
    for (const Expect& e : step.expected) {
      SCOPED_TRACE(Ascii(e.member));
      EXPECT_EQ(e.sums->Get(e.member).Double(), e.value);
    }
  }
  // Price and ParcelCapacity publish nothing to the sums but are still stored on the line.
  EXPECT_EQ(first.Get(u"Price").Double(), 39.5);
  EXPECT_EQ(first.Get(u"ParcelCapacity").Long(), 7);
}

TEST(Torg12RunningTotals, APutSumIsTheBaseThatLaterLinesAddTo) {
  SellerViews views;
  // A sum put on the commons becomes the base for line changes. TotalQuantity 100 plus the line's
  // 4 gives 104, and gross 1.5 plus 1 gives 2.5.
  ASSERT_TRUE(views.commons.Put(u"TotalQuantity", 100.0).ok());
  ASSERT_TRUE(views.commons.Put(u"TotalGrossQuantity", 1.5).ok());
  const LateBoundObject line = views.title.Call(u"AddItem").Object();
  ASSERT_TRUE(line.Put(u"Quantity", 4.0).ok());
  ASSERT_TRUE(line.Put(u"GrossQuantity", 1.0).ok());
  EXPECT_EQ(views.commons.Get(u"TotalQuantity").Double(), 104.0);
  EXPECT_EQ(views.commons.Get(u"TotalGrossQuantity").Double(), 2.5);
  // The commons put does not reach the totals, so the totals show only the line's 4.
  EXPECT_EQ(views.totals.Get(u"Quantity").Double(), 4.0);
}

TEST(Torg12RunningTotals, ManualModeSilencesTheTotalsButNotTheCommons) {
  SellerViews views;
  // Off: the totals refuse to be written and stay as they are.
  const CallResult refused = views.totals.Put(u"Total", 50.0);
  // While manual initialization is off, totals puts fail with this code, source and description,
  // and the value stays 0.
  EXPECT_EQ(refused.error(), kManualInitializationOff) << refused;
  EXPECT_EQ(refused.source, u"Torg12Totals.Total");
  EXPECT_EQ(refused.description, u"Для установки значения, необходимо включить режим ручной инициализации");
  EXPECT_EQ(views.totals.Put(u"ParcelsQuantity", 2).error(), kManualInitializationOff);
  EXPECT_EQ(views.totals.Get(u"Total").Double(), 0.0);

  // Switched on before a line: the line is subscribed all the same, but its
  // changes reach only the commons, and every total can be written.
  ASSERT_TRUE(views.totals.Put(u"ManualInitialization", true).ok());
  // The mode reads back as a VT_BOOL, not as an integer.
  EXPECT_EQ(views.totals.Get(u"ManualInitialization").vt(), VT_BOOL);
  EXPECT_TRUE(views.totals.Get(u"ManualInitialization").Bool());
  const LateBoundObject line = views.title.Call(u"AddItem").Object();
  // A line added while manual mode is on moves the commons TotalSum to 10, but the totals Total
  // stays 0.
  ASSERT_TRUE(line.Put(u"Total", 10.0).ok());
  EXPECT_EQ(views.totals.Get(u"Total").Double(), 0.0);
  EXPECT_EQ(views.commons.Get(u"TotalSum").Double(), 10.0);
  for (const char16_t* member : {u"Total", u"Vat", u"TotalWithVatExcluded", u"GrossQuantity", u"Quantity"}) {
    SCOPED_TRACE(Ascii(member));
    ASSERT_TRUE(views.totals.Put(member, 50.0).ok());
    EXPECT_EQ(views.totals.Get(member).Double(), 50.0);
  }
  // ParcelsQuantity is an integer total and takes an integer argument.
  ASSERT_TRUE(views.totals.Put(u"ParcelsQuantity", 6).ok());
  EXPECT_EQ(views.totals.Get(u"ParcelsQuantity").Long(), 6);

  // Switched off after the lines: nothing is recomputed, later changes add on.
  ASSERT_TRUE(views.totals.Put(u"ManualInitialization", false).ok());
  // Nothing is recomputed on switching off. The line's change from 10 to 15 adds +5 to the manual
  // 50, giving 55, while the commons follow the line to 15.
  ASSERT_TRUE(line.Put(u"Total", 15.0).ok());
  EXPECT_EQ(views.totals.Get(u"Total").Double(), 55.0);
  EXPECT_EQ(views.commons.Get(u"TotalSum").Double(), 15.0);
}

TEST(Torg12RunningTotals, ParcelSumsAtTheIntegerLimitAreClamped) {
  SellerViews views;
  const LateBoundObject first = views.title.Call(u"AddItem").Object();
  const LateBoundObject second = views.title.Call(u"AddItem").Object();
  for (const LateBoundObject* line : {&first, &second}) {
    // ParcelsQuantity sums are integers and clamp at INT_MAX, while Quantity is a double, so 2.0 *
    // INT_MAX is held exactly.
    ASSERT_TRUE(line->Put(u"ParcelsQuantity", INT_MAX).ok());
    ASSERT_TRUE(line->Put(u"Quantity", static_cast<double>(INT_MAX)).ok());
  }
  EXPECT_EQ(views.commons.Get(u"TotalParcelsQuantity").Long(), INT_MAX);
  EXPECT_EQ(views.totals.Get(u"ParcelsQuantity").Long(), INT_MAX);
  EXPECT_EQ(views.commons.Get(u"TotalQuantity").Double(), 2.0 * INT_MAX);
  // The clamped sum loses the overflow: taking one line back leaves zero.
  ASSERT_TRUE(first.Put(u"ParcelsQuantity", 0).ok());
  EXPECT_EQ(views.commons.Get(u"TotalParcelsQuantity").Long(), 0);
  EXPECT_EQ(views.totals.Get(u"ParcelsQuantity").Long(), 0);
  // Changing the second line from INT_MAX to INT_MIN takes the sum from 0 below the integer range,
  // and it reads back INT_MIN.
  ASSERT_TRUE(second.Put(u"ParcelsQuantity", INT_MIN).ok());
  EXPECT_EQ(views.commons.Get(u"TotalParcelsQuantity").Long(), INT_MIN);
}

TEST(Torg12Item, TextsAndTheFreeTaxRate) {
  SellerViews views;
  const LateBoundObject line = views.title.Call(u"AddItem").Object();
  // Each text member reads empty when fresh and round-trips the text put.
  for (const char16_t* member : {u"Product", u"ProductCode", u"UnitCode", u"UnitName", u"Feature", u"Sort", u"Article",
                                 u"ParcelType", u"AdditionalInfo", u"ExternalCode"}) {
    SCOPED_TRACE(Ascii(member));
    EXPECT_EQ(line.Get(member).Text(), u"");
    const std::u16string text = std::u16string(u"Товар ") + member;
    ASSERT_TRUE(line.Put(member, text).ok());
    EXPECT_EQ(line.Get(member).Text(), text);
  }
  // Article is stored on the model's item, where GetArticle reads it.
  EXPECT_EQ(views.model->Items[0]->GetArticle(), "Товар Article");
  // The no-VAT text is matched without regard to case and reads back empty. A trailing space
  // defeats the match, so that text is kept as given. "18/118" put after the marker reads back
  // again.
  const std::pair<const char16_t*, const char16_t*> rates[] = {
      {u"18/118", u"18/118"}, {u"без ндс", u""}, {u"18/118", u"18/118"}, {u"БЕЗ НДС", u""}, {u"Без НДС ", u"Без НДС "}};
  for (const auto& [put, read] : rates) {
    SCOPED_TRACE(Ascii(put));
    ASSERT_TRUE(line.Put(u"TaxRate", put).ok());
    EXPECT_EQ(line.Get(u"TaxRate").Text(), read);
  }
}

TEST(Torg12SellerContent, FieldsPartsAndAddedLines) {
  SellerViews views;
  EXPECT_EQ(views.title.Get(u"Type").Text(), u"XmlTorg12Content");
  // Every text field of the seller title round-trips.
  for (const char16_t* member : {u"Number", u"WaybillNumber", u"OperationCode", u"GroundName", u"GroundNumber",
                                 u"ShipperDepartment", u"ShipperOkdp", u"AdditionalInfo"}) {
    SCOPED_TRACE(Ascii(member));
    const std::u16string text = std::u16string(u"№ ") + member;
    ASSERT_TRUE(views.title.Put(member, text).ok());
    EXPECT_EQ(views.title.Get(member).Text(), text);
  }
  // Each date reads kNoDate when unset and round-trips within 1e-8 of a day.
  for (const char16_t* member : {u"Date", u"WaybillDate", u"GroundDate", u"SupplyDate"}) {
    SCOPED_TRACE(Ascii(member));
    EXPECT_EQ(views.title.Get(member).Double(), kNoDate);
    ASSERT_TRUE(views.title.Put(member, Date(kAfter1970)).ok());
    EXPECT_NEAR(views.title.Get(member).Double(), kAfter1970, 1e-8);
  }
  // GroundName is stored in the model's Grounds record.
  EXPECT_EQ(views.model->Grounds->Name, "№ GroundName");
  // The shipper's two fields live in the record that the Shipper child shows.
  EXPECT_EQ(views.model->Shipper->Department, "№ ShipperDepartment");
  // ShipperDepartment does not fill the Shipper child's Name, which stays empty.
  EXPECT_EQ(views.title.Get(u"Shipper").Object().Get(u"Name").Text(), u"");
  // A negative sheet count is accepted and read back unchanged.
  ASSERT_TRUE(views.title.Put(u"AttachmentSheetsQuantity", -1).ok());
  EXPECT_EQ(views.title.Get(u"AttachmentSheetsQuantity").Long(), -1);

  // Every child is returned as VT_DISPATCH and cached, so a second Get gives the same object.
  for (const char16_t* child : {u"Seller", u"Buyer", u"Shipper", u"Consignee", u"Signer", u"ChiefAccountant",
                                u"SupplyAllowedBy", u"SupplyPerformedBy", u"Totals", u"Commons", u"Items"}) {
    SCOPED_TRACE(Ascii(child));
    const CallResult once = views.title.Get(child);
    ASSERT_EQ(once.vt(), VT_DISPATCH);
    EXPECT_EQ(views.title.Get(child).Object().get(), once.Object().get());
  }
  ASSERT_TRUE(views.title.Get(u"Seller").Object().Put(u"Name", u"ООО Продавец").ok());
  EXPECT_EQ(views.model->Seller->Name, "ООО Продавец");
  ASSERT_TRUE(views.title.Get(u"SupplyAllowedBy").Object().Put(u"Surname", u"Иванов").ok());
  EXPECT_EQ(views.model->SupplyAllowedBy->FullName->Surname, "Иванов");

  // The Items collection is live. Its Count and GetItem reflect a line added after the collection
  // view was taken.
  const LateBoundObject items = views.title.Get(u"Items").Object();
  EXPECT_EQ(items.Get(u"Count").Long(), 0);
  const LateBoundObject added = views.title.Call(u"AddItem").Object();
  EXPECT_EQ(items.Get(u"Count").Long(), 1);
  EXPECT_EQ(items.Call(u"GetItem", {0}).Object().get(), added.get());
  ASSERT_EQ(views.model->Items.size(), 1u);
  EXPECT_TRUE(views.title.Call(u"SaveExternalCodes").ok());

  // Null out pointers: the line is added all the same.
  ATL::CComPtr<ITorg12SellerContent> direct = CTorg12SellerContent::Wrap(views.model, false);
  // As with the late-bound add, the line is appended even though the null out pointer fails the
  // call with E_POINTER.
  EXPECT_EQ(direct->AddItem(nullptr), E_POINTER);
  EXPECT_EQ(views.model->Items.size(), 2u);
  EXPECT_EQ(direct->get_AttachmentSheetsQuantity(nullptr), E_POINTER);
  EXPECT_EQ(direct->get_Number(nullptr), E_POINTER);
  EXPECT_EQ(direct->get_Seller(nullptr), E_POINTER);
  ATL::CComPtr<ITorg12Commons> commons;
  ASSERT_EQ(direct->get_Commons(&commons), S_OK);
  EXPECT_EQ(commons->get_TotalSum(nullptr), E_POINTER);

  // The dispatch id of SaveExternalCodes is pinned, so a host that binds by id keeps working.
  // Reordering the interface's members would change it.
  DISPID id = 0;
  ASSERT_EQ(views.title.IdOf(u"SaveExternalCodes", &id), S_OK);
  EXPECT_EQ(id, static_cast<DISPID>(0x60030026));
}

TEST(Torg12SellerContent, AReceivedTitleRefusesEveryChangeButTheLineCodes) {
  auto model = Torg12SellerTitle::Create();
  model->Number = "17";
  model->AddItem()->SetProduct("Гвозди");
  // The model is filled before wrapping; wrapping it read-only stands for a received title.
  const SellerViews views(std::move(model), true);
  const LateBoundObject line = views.title.Get(u"Items").Object().Call(u"GetItem", {0}).Object();

  struct Case {
    const LateBoundObject* view;
    const char16_t* member;
    Arg value;
    const char16_t* source;
  };
  // Each case names the view, the member, the argument and the expected "Class.Member" source.
  // Title, commons and line members all refuse the put with kReadOnly and kReadOnlyText.
  const Case cases[] = {
      {&views.title, u"Number", u"18", u"Torg12SellerContent.Number"},
      {&views.title, u"Date", Date(kAfter1970), u"Torg12SellerContent.Date"},
      {&views.title, u"GroundDate", Date(kAfter1970), u"Torg12SellerContent.GroundDate"},
      {&views.title, u"ShipperOkdp", u"1", u"Torg12SellerContent.ShipperOkdp"},
      {&views.title, u"AttachmentSheetsQuantity", 2, u"Torg12SellerContent.AttachmentSheetsQuantity"},
      {&views.title, u"AdditionalInfo", u"x", u"Torg12SellerContent.AdditionalInfo"},
      {&views.commons, u"TotalQuantity", 1.0, u"Torg12Commons.TotalQuantity"},
      {&views.commons, u"TotalSumInWords", u"сто", u"Torg12Commons.TotalSumInWords"},
      {&line, u"Product", u"Шурупы", u"Torg12Item.Product"},
      {&line, u"Quantity", 4.0, u"Torg12Item.Quantity"},
      {&line, u"ParcelsQuantity", 4, u"Torg12Item.ParcelsQuantity"},
      {&line, u"TaxRate", u"20", u"Torg12Item.TaxRate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(c.source));
    const CallResult put = c.view->Put(c.member, c.value);
    EXPECT_EQ(put.error(), kReadOnly) << put;
    EXPECT_EQ(put.source, c.source);
    EXPECT_EQ(put.description, kReadOnlyText);
  }
  // Adding a line is refused too, with its own source.
  const CallResult add = views.title.Call(u"AddItem");
  EXPECT_EQ(add.error(), kReadOnly);
  EXPECT_EQ(add.source, u"Torg12SellerContent.AddItem");
  EXPECT_EQ(views.title.Get(u"Seller").Object().Put(u"Name", u"x").error(), kReadOnly);
  EXPECT_EQ(views.title.Get(u"Signer").Object().Put(u"Surname", u"x").error(), kReadOnly);
  EXPECT_EQ(views.model->Number, "17");
  EXPECT_EQ(views.model->Items.size(), 1u);
  // The line added on the model before wrapping carries no quantity, and the refused put did not
  // land, so the commons stay at 0.
  EXPECT_EQ(views.commons.Get(u"TotalQuantity").Double(), 0.0);
  EXPECT_EQ(views.title.Get(u"Type").Text(), u"XmlTorg12Content");
  EXPECT_EQ(line.Get(u"Product").Text(), u"Гвозди");

  // Kept as on the host's own documents: the line's code, the no-op save,
  // and the totals' mode and manual values.
  ASSERT_TRUE(line.Put(u"ExternalCode", u"1C-42").ok());
  EXPECT_EQ(line.Get(u"ExternalCode").Text(), u"1C-42");
  EXPECT_TRUE(views.title.Call(u"SaveExternalCodes").ok());
  ASSERT_TRUE(views.totals.Put(u"ManualInitialization", true).ok());
  ASSERT_TRUE(views.totals.Put(u"Total", 99.0).ok());
  EXPECT_EQ(views.totals.Get(u"Total").Double(), 99.0);
}

TEST(Torg12BuyerContent, ReadOnlyOverAReceivedTitle) {
  auto model = std::make_shared<Torg12BuyerTitle>();
  // The model is filled through its own setters before being wrapped read-only.
  model->SetAdditionalInfo("Принято без претензий");
  model->GetAccepter()->FullName->SetSurname("Петров");
  const LateBoundObject title(CTorg12BuyerContent::Wrap(model, true).p);
  EXPECT_EQ(title.Get(u"Type").Text(), u"XmlTorg12BuyerTitle");
  EXPECT_EQ(title.Get(u"AdditionalInfo").Text(), u"Принято без претензий");
  // An unset receipt date reads kNoDate, and the Accepter child shows the surname set on the
  // model.
  EXPECT_EQ(title.Get(u"ShipmentReceiptDate").Double(), kNoDate);
  EXPECT_EQ(title.Get(u"Accepter").Object().Get(u"Surname").Text(), u"Петров");
  for (const char16_t* child : {u"Accepter", u"Receiver", u"Attorney", u"Signer"}) {
    SCOPED_TRACE(Ascii(child));
    EXPECT_EQ(title.Get(child).Object().get(), title.Get(child).Object().get());
  }
  // Both puts are refused, including the empty text, with a "Torg12BuyerContent.Member" source.
  const std::pair<const char16_t*, Arg> puts[] = {{u"ShipmentReceiptDate", Date(kAfter1970)}, {u"AdditionalInfo", u""}};
  for (const auto& [member, value] : puts) {
    SCOPED_TRACE(Ascii(member));
    const CallResult put = title.Put(member, value);
    EXPECT_EQ(put.error(), kReadOnly) << put;
    EXPECT_EQ(put.source, std::u16string(u"Torg12BuyerContent.") + member);
  }
  // Read-only reaches the Receiver and Attorney children.
  EXPECT_EQ(title.Get(u"Receiver").Object().Put(u"Surname", u"x").error(), kReadOnly);
  EXPECT_EQ(title.Get(u"Attorney").Object().Put(u"Number", u"x").error(), kReadOnly);
  // The refused puts raised no flag, so only the flag from the model's own setter is set.
  EXPECT_EQ(model->GetPresence(), Torg12BuyerTitle::kAdditionalInfo);

  // A writable view over the same kind of model raises the presence flags.
  auto fresh = std::make_shared<Torg12BuyerTitle>();
  const LateBoundObject writable(CTorg12BuyerContent::Wrap(fresh, false).p);
  // Putting an empty text still raises kAdditionalInfo. Together with the date, exactly two flags
  // are set.
  ASSERT_TRUE(writable.Put(u"AdditionalInfo", u"").ok());
  ASSERT_TRUE(writable.Put(u"ShipmentReceiptDate", Date(kAfter1970)).ok());
  EXPECT_EQ(fresh->GetPresence(), Torg12BuyerTitle::kAdditionalInfo | Torg12BuyerTitle::kShipmentReceiptDate);
}

}  // namespace
