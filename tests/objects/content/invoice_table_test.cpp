// The goods table of the transfer document, its rows, and the rows and
// totals of a plain invoice, used late-bound.

#include "objects/content/invoice_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "addin/support/value_collection.h"
#include "core/content/common/additional_info.h"
#include "core/content/old/part/custom_declaration.h"
#include "core/content/old/part/extended_invoice_item.h"
#include "core/content/old/part/invoice_item.h"
#include "core/content/old/part/invoice_table.h"
#include "core/content/old/part/invoice_totals.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/objects/content/content_test_support.h"

namespace {

using core::zendra::content::old::part::ExtendedInvoiceItem;
using core::zendra::content::old::part::InvoiceItem;
using core::zendra::content::old::part::InvoiceTable;
using core::zendra::content::old::part::InvoiceTotals;
using namespace content_test;
using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;

// Members are initialised in declaration order, so tableView exists before its AddItem creates
// row. Going by its error sources, row is an extended item of the table; lineView wraps a separate
// plain invoice item.
struct Views {
  std::shared_ptr<InvoiceTable> table = std::make_shared<InvoiceTable>();
  std::shared_ptr<InvoiceItem> line = std::make_shared<InvoiceItem>();
  LateBoundObject tableView{CInvoiceTable::Wrap(table, false).p};
  LateBoundObject row{tableView.Call(u"AddItem").Object()};
  LateBoundObject lineView{CInvoiceItem::Wrap(line, false).p};
};

// Each case puts one value and checks both the read-back variant type and the read-back text or
// number.
TEST(InvoiceTable, NumberPutsPerMemberKind) {
  Views views;
  // The VT_BYREF variants are read through their pointers. The VT_I8 and VT_R4 variants check that
  // those types are accepted.
  LONG referred = 42;
  ATL::CComVariant byRef = Typed(VT_BYREF | VT_I4);
  byRef.plVal = &referred;
  ATL::CComBSTR referredText(u"7,5 шт");
  ATL::CComVariant textByRef = Typed(VT_BYREF | VT_BSTR);
  textByRef.pbstrVal = &referredText.m_str;
  ATL::CComVariant large = Typed(VT_I8);
  large.llVal = 12;
  ATL::CComVariant single(0.25f);

  struct Case {
    const LateBoundObject* view;
    const char16_t* member;
    Arg value;
    VARTYPE readVt;
    const char16_t* readText;  // a VT_BSTR read back
    double readNumber = 0;     // a VT_R8 read back
  };
  // TotalNet trims to at most eleven decimals, so 1.123456789012345 reads "1.12345678901". The
  // other table totals always keep two, so the VT_I8 12 reads "12.00". On the plain line, the text
  // " 12.5 руб." parses to 12.5 and "7,5 шт" to 7, because parsing skips leading spaces and stops
  // at the first character that cannot continue the number.
  const Case cases[] = {
      // The table: two decimals kept, the net total eleven trimmed.
      {&views.tableView, u"Total", 1234.5, VT_BSTR, u"1234.50"},
      {&views.tableView, u"Vat", Arg(large), VT_BSTR, u"12.00"},
      {&views.tableView, u"TotalWithVatExcluded", Arg(byRef), VT_BSTR, u"42.00"},
      {&views.tableView, u"TotalNet", 1234.5, VT_BSTR, u"1234.5"},
      {&views.tableView, u"TotalNet", 1.123456789012345, VT_BSTR, u"1.12345678901"},
      {&views.tableView, u"TotalNet", u"сумма", VT_BSTR, u"сумма"},  // a text is stored as given
      // The transfer document's row: eleven or two decimals, trimmed.
      {&views.row, u"Quantity", 2.5, VT_BSTR, u"2.5"},
      {&views.row, u"Price", 100, VT_BSTR, u"100"},
      {&views.row, u"Price", 0.12345678901234, VT_BSTR, u"0.12345678901"},
      {&views.row, u"Vat", 18.5, VT_BSTR, u"18.5"},
      {&views.row, u"Vat", 18, VT_BSTR, u"18"},
      {&views.row, u"Subtotal", 3.14159, VT_BSTR, u"3.14"},
      {&views.row, u"SubtotalWithVatExcluded", Arg(single), VT_BSTR, u"0.25"},
      {&views.row, u"ToRelease", Arg(textByRef), VT_BSTR, u"7,5 шт"},
      // The invoice's line: quantity three trimmed, price two kept, doubles.
      {&views.lineView, u"Quantity", 1.23456, VT_BSTR, u"1.235"},
      {&views.lineView, u"Price", 7, VT_BSTR, u"7.00"},
      {&views.lineView, u"Total", 0, VT_R8, nullptr, 0.0},
      {&views.lineView, u"Vat", u" 12.5 руб.", VT_R8, nullptr, 12.5},
      {&views.lineView, u"TotalWithVatExcluded", Arg(textByRef), VT_R8, nullptr, 7.0},
  };
  // Both put and read must succeed for every case; a refusal stops the test.
  for (const Case& c : cases) {
    // readText is null for the VT_R8 cases, so the trace uses an empty text for them.
    SCOPED_TRACE(Ascii(std::u16string(c.member) + u" " + (c.readText ? c.readText : u"")));
    const CallResult put = c.view->Put(c.member, c.value);
    ASSERT_TRUE(put.ok()) << put;
    const CallResult read = c.view->Get(c.member);
    ASSERT_EQ(read.vt(), c.readVt);
    if (c.readVt == VT_BSTR) {
      EXPECT_EQ(read.Text(), c.readText);
    } else {
      EXPECT_EQ(read.Double(), c.readNumber);
    }
  }
}

// Each refused type is reported with its VARTYPE number (VT_I2 2, VT_CY 6, VT_DATE 7, VT_EMPTY 0,
// VT_BOOL 11), and the same on a row, a table total and a plain line.
TEST(InvoiceTable, RefusedNumberTypesChangeNothing) {
  Views views;
  ATL::CComVariant shortInt = Typed(VT_I2);
  ATL::CComVariant currency = Typed(VT_CY);
  struct Case {
    Arg value;
    const char16_t* details;
  };
  const Case cases[] = {
      {Arg(shortInt), u"Unexpected VT_VARIANT: 2"},      {Arg(currency), u"Unexpected VT_VARIANT: 6"},
      {Arg(Date(45000.0)), u"Unexpected VT_VARIANT: 7"}, {Arg(ATL::CComVariant()), u"Unexpected VT_VARIANT: 0"},
      {Arg(true), u"Unexpected VT_VARIANT: 11"},
  };
  // These values are put first so the test can show the refused puts leave them in place.
  ASSERT_TRUE(views.row.Put(u"Quantity", 3).ok());
  ASSERT_TRUE(views.lineView.Put(u"Total", 5).ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(std::u16string(c.details)));
    for (auto [view, member, context] : {std::tuple{&views.row, u"Quantity", u"ExtendedInvoiceItem.Quantity"},
                                         std::tuple{&views.tableView, u"TotalNet", u"InvoiceTable.TotalNet"},
                                         std::tuple{&views.lineView, u"Total", u"InvoiceItem.Total"}}) {
      const CallResult put = view->Put(member, c.value);
      EXPECT_EQ(put.error(), kWrongVariantType) << put;
      EXPECT_EQ(put.source, context);
      EXPECT_EQ(put.description, std::u16string(u"Неверный тип варианты\n") + c.details);
    }
  }
  EXPECT_EQ(views.row.Get(u"Quantity").Text(), u"3");
  // TotalNet was never put, so it reads empty, and the table's presence stays 0.
  EXPECT_EQ(views.tableView.Get(u"TotalNet").Text(), u"");
  EXPECT_EQ(views.lineView.Get(u"Total").Double(), 5.0);
  EXPECT_EQ(views.table->presence, 0u);
}

// The plain line's doubles read VT_EMPTY until a put succeeds. A refused text keeps the earlier
// value, or the empty state.
TEST(InvoiceItem, DoublesReadVtEmptyUntilGivenAndRefuseLetters) {
  Views views;
  for (const char16_t* member : {u"Total", u"Vat", u"TotalWithVatExcluded"})
    EXPECT_EQ(views.lineView.Get(member).vt(), VT_EMPTY);
  ASSERT_TRUE(views.lineView.Put(u"Total", 10.5).ok());
  const CallResult letters = views.lineView.Put(u"Total", u"abc");
  EXPECT_EQ(letters.error(), kStodFailure) << letters;
  EXPECT_EQ(letters.description, u"invalid stod argument");
  EXPECT_EQ(letters.source, u"InvoiceItem.Total");
  EXPECT_EQ(views.lineView.Get(u"Total").Double(), 10.5);
  EXPECT_EQ(views.lineView.Put(u"Vat", u"1e999").description, u"stod argument out of range");
  EXPECT_EQ(views.lineView.Get(u"Vat").vt(), VT_EMPTY);
}

// Enum names must match exactly: case, spacing and a trailing percent sign each make a name fail.
TEST(InvoiceTable, EnumNamesAreMatchedByteForByte) {
  Views views;
  EXPECT_EQ(views.row.Get(u"TaxRate").Text(), u"без НДС");
  EXPECT_EQ(views.row.Get(u"ItemMark").Text(), u"NotSpecified");
  EXPECT_EQ(views.lineView.Get(u"TaxRate").Text(), u"без НДС");

  struct Case {
    const LateBoundObject* view;
    const char16_t* member;
    const char16_t* name;
    int stored;  // -1: refused
  };
  const Case cases[] = {
      {&views.row, u"TaxRate", u"20", 4},
      {&views.row, u"TaxRate", u"ИсчНалАг", 7},
      {&views.row, u"TaxRate", u"20%", -1},
      {&views.row, u"TaxRate", u"без ндс", -1},
      {&views.row, u"TaxRate", u"", -1},
      {&views.lineView, u"TaxRate", u"10/110", 5},
      {&views.lineView, u"TaxRate", u"10 / 110", -1},
      {&views.row, u"ItemMark", u"Service", 3},
      {&views.row, u"ItemMark", u"service", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(std::u16string(c.member) + u" " + c.name));
    const LateBoundObject& view = *c.view;
    const std::u16string before = view.Get(c.member).Text();
    const CallResult put = view.Put(c.member, c.name);
    if (c.stored < 0) {
      EXPECT_EQ(put.error(), kUnsupportedEnumValue) << put;
      const std::u16string message = u"Неверное значение перечисления";
      // The refused name is appended after a newline only when it is not empty; the empty name
      // gets the bare message.
      EXPECT_EQ(put.description, *c.name ? message + u"\n" + c.name : message);
      EXPECT_EQ(view.Get(c.member).Text(), before);
    } else {
      ASSERT_TRUE(put.ok()) << put;
      EXPECT_EQ(view.Get(c.member).Text(), c.name);
    }
  }
  // The last accepted names set the model values, 7 and 3; the refused puts in between changed
  // nothing.
  EXPECT_EQ(views.table->Items[0]->TaxRate, 7);
  EXPECT_EQ(views.table->Items[0]->ItemMark, 3);
  EXPECT_EQ(views.table->Items[0]->presence, ExtendedInvoiceItem::kTaxRate);  // ItemMark has no bit
  EXPECT_EQ(views.line->TaxRate, 5);
}

// The no-excise marker matches only without extra spaces: a trailing space makes the text be
// stored as given.
TEST(InvoiceTable, ExciseMarkerAndTextLists) {
  Views views;
  for (const LateBoundObject* view : {&views.row, &views.lineView}) {
    ASSERT_TRUE(view->Put(u"Excise", u"Без акциза").ok());
    EXPECT_EQ(view->Get(u"Excise").Text(), u"");
    ASSERT_TRUE(view->Put(u"Excise", u"без акциза ").ok());
    EXPECT_EQ(view->Get(u"Excise").Text(), u"без акциза ");
  }
  EXPECT_TRUE(views.table->Items[0]->presence & ExtendedInvoiceItem::kExcise);

  // Lists are split at commas without trimming, and read back joined with ", ". So "643, 156"
  // keeps " 156", which reads back with two spaces.
  ASSERT_TRUE(views.lineView.Put(u"CountriesOfOrigin", u"643,156").ok());
  EXPECT_EQ(views.lineView.Get(u"CountriesOfOrigin").Text(), u"643, 156");
  ASSERT_TRUE(views.lineView.Put(u"CountriesOfOrigin", u"643, 156").ok());
  EXPECT_EQ(views.line->CountriesOfOrigin, (std::vector<std::string>{"643", " 156"}));
  EXPECT_EQ(views.lineView.Get(u"CountriesOfOrigin").Text(), u"643,  156");
  // Empty parts between commas are kept, giving three numbers here. An empty text clears the list.
  ASSERT_TRUE(views.lineView.Put(u"CustomsDeclarationNumbers", u"10702070/010124/0000001,,x").ok());
  EXPECT_EQ(views.line->CustomsDeclarationNumbers.size(), 3u);
  EXPECT_EQ(views.lineView.Get(u"CustomsDeclarationNumbers").Text(), u"10702070/010124/0000001, , x");
  ASSERT_TRUE(views.lineView.Put(u"CountriesOfOrigin", u"").ok());
  EXPECT_TRUE(views.line->CountriesOfOrigin.empty());
  EXPECT_EQ(views.lineView.Get(u"CountriesOfOrigin").Text(), u"");
}

// Rows, declarations and additional info loaded into the model before wrapping are all visible
// through the view.
TEST(InvoiceTable, RowsAndCollections) {
  auto table = std::make_shared<InvoiceTable>();
  auto loaded = table->AddItem();
  loaded->SetProduct("Болт М8");
  loaded->AddCustomDeclaration()->DeclarationNumber = "10702070/010124/0000001";
  loaded->AddStructedAdditionalInfo()->Key = "Партия";
  ATL::CComPtr<IInvoiceTable> direct = CInvoiceTable::Wrap(table, false);
  const LateBoundObject view(direct.p);

  const LateBoundObject items = view.Get(u"Items").Object();
  EXPECT_EQ(view.Get(u"Items").Object().get(), items.get());
  const LateBoundObject first = items.Call(u"GetItem", {0}).Object();
  EXPECT_EQ(first.Get(u"Product").Text(), u"Болт М8");
  EXPECT_EQ(first.Get(u"CustomDeclarations").Object().Call(u"GetItem", {0}).Object().Get(u"DeclarationNumber").Text(),
            u"10702070/010124/0000001");
  EXPECT_EQ(first.Get(u"StructedAdditionalInfos").Object().Call(u"GetItem", {0}).Object().Get(u"Key").Text(),
            u"Партия");

  const LateBoundObject added = view.Call(u"AddItem").Object();
  for (const char16_t* member : {u"Product", u"UnitCode", u"UnitName", u"Excise", u"AdditionalProperty", u"VendorCode",
                                 u"AccountDebit", u"AccountCredit"})
    EXPECT_EQ(added.Get(member).Text(), u"");
  // A new row reads its number members as empty VT_BSTR texts, not as VT_EMPTY.
  for (const char16_t* member :
       {u"Quantity", u"Price", u"SubtotalWithVatExcluded", u"Vat", u"Subtotal", u"ToRelease"}) {
    const CallResult read = added.Get(member);
    EXPECT_EQ(read.vt(), VT_BSTR);
    EXPECT_EQ(read.Text(), u"");
  }
  EXPECT_EQ(added.Get(u"CustomDeclarations").Object().Get(u"Count").Long(), 0);
  EXPECT_EQ(items.Get(u"Count").Long(), 2);
  // GetItem(1) returns the same object that AddItem returned.
  EXPECT_EQ(items.Call(u"GetItem", {1}).Object().get(), added.get());

  const CallResult declaration = added.Call(u"AddCustomDeclaration");
  ASSERT_TRUE(declaration.ok()) << declaration;
  // A declaration added through the view writes into the model's own record.
  ASSERT_TRUE(declaration.Object().Put(u"CountryCode", u"156").ok());
  EXPECT_EQ(table->Items[1]->CustomDeclarations[0]->CountryCode, "156");
  EXPECT_EQ(added.Get(u"CustomDeclarations").Object().Get(u"Count").Long(), 1);
  ASSERT_TRUE(added.Call(u"AddStructedAdditionalInfo").ok());
  EXPECT_EQ(table->Items[1]->StructedAdditionalInfos.size(), 1u);

  // AddItem with a null out pointer still appends a third row before returning E_POINTER.
  EXPECT_EQ(direct->AddItem(nullptr), E_POINTER);
  EXPECT_EQ(table->Items.size(), 3u);
  EXPECT_EQ(items.Get(u"Count").Long(), 3);
  EXPECT_EQ(direct->get_Items(nullptr), E_POINTER);
  EXPECT_EQ(direct->get_Total(nullptr), E_POINTER);

  // The totals hold what was put there, whatever the rows say.
  ASSERT_TRUE(added.Put(u"Subtotal", 100).ok());
  // The row's Subtotal of 100 is not summed into the table's Total, which stays empty.
  EXPECT_EQ(view.Get(u"Total").Text(), u"");
}

// Every put and add on a read-only table and its rows, declarations and additional info is
// refused, and the model is left unchanged.
TEST(InvoiceTable, ReadOnlyRowsRefuseEveryPutAndAdd) {
  auto table = std::make_shared<InvoiceTable>();
  table->AddItem()->AddCustomDeclaration();
  table->Items[0]->AddStructedAdditionalInfo();
  const LateBoundObject view(CInvoiceTable::Wrap(table, true).p);
  EXPECT_EQ(view.Put(u"Total", true).error(), kReadOnly);  // before the argument is looked at
  const CallResult add = view.Call(u"AddItem");
  EXPECT_EQ(add.error(), kReadOnly);
  EXPECT_EQ(add.description, kReadOnlyText);
  EXPECT_EQ(add.source, u"InvoiceTable.AddItem");

  const LateBoundObject row = view.Get(u"Items").Object().Call(u"GetItem", {0}).Object();
  // Each value here is a name no member would accept, yet the error is kReadOnly, showing the
  // read-only check runs first.
  for (const char16_t* member : {u"Product", u"Excise", u"TaxRate", u"ItemMark", u"Quantity", u"AccountCredit"}) {
    const CallResult put = row.Put(member, u"no such name");
    EXPECT_EQ(put.error(), kReadOnly) << put;
    EXPECT_EQ(put.source, u"ExtendedInvoiceItem." + std::u16string(member));
  }
  EXPECT_EQ(row.Call(u"AddCustomDeclaration").error(), kReadOnly);
  EXPECT_EQ(row.Call(u"AddStructedAdditionalInfo").error(), kReadOnly);
  EXPECT_EQ(row.Get(u"CustomDeclarations").Object().Call(u"GetItem", {0}).Object().Put(u"CountryCode", u"1").error(),
            kReadOnly);
  EXPECT_EQ(row.Get(u"StructedAdditionalInfos").Object().Call(u"GetItem", {0}).Object().Put(u"Key", u"1").error(),
            kReadOnly);
  ASSERT_EQ(table->Items.size(), 1u);
  EXPECT_EQ(table->Items[0]->presence, 0u);
  EXPECT_EQ(table->Items[0]->CustomDeclarations.size(), 1u);

  // A plain line wrapped read-only refuses list puts, number puts and adds alike.
  auto line = std::make_shared<InvoiceItem>();
  const LateBoundObject lineView(CInvoiceItem::Wrap(line, true).p);
  EXPECT_EQ(lineView.Put(u"CountriesOfOrigin", u"643").error(), kReadOnly);
  EXPECT_EQ(lineView.Put(u"Total", u"abc").error(), kReadOnly);
  EXPECT_EQ(lineView.Call(u"AddStructedAdditionalInfo").error(), kReadOnly);
  EXPECT_TRUE(line->CountriesOfOrigin.empty());
}

// WrapAndAppend adds the new wrapper to the owner's collection as its one item.
TEST(InvoiceItem, AppendedToAnOwnersCollection) {
  ATL::CComPtr<IValueCollection> collection = CValueCollection::Create();
  auto line = std::make_shared<InvoiceItem>();
  ATL::CComPtr<IInvoiceItem> added = CInvoiceItem::WrapAndAppend(collection, line, false);
  const LateBoundObject items(collection.p);
  EXPECT_EQ(items.Get(u"Count").Long(), 1);
  EXPECT_EQ(items.Call(u"GetItem", {0}).Object().get(), static_cast<IDispatch*>(added.p));
  ASSERT_TRUE(LateBoundObject(added.p).Put(u"Product", u"Гайка").ok());
  EXPECT_EQ(line->Product, "Гайка");

  // A second wrapper over the same line writes the same model. The call with a null out pointer
  // still appends one additional info.
  ATL::CComPtr<IInvoiceItem> direct = CInvoiceItem::Wrap(line, false);
  EXPECT_EQ(direct->AddStructedAdditionalInfo(nullptr), E_POINTER);
  EXPECT_EQ(line->StructedAdditionalInfos.size(), 1u);
  EXPECT_EQ(LateBoundObject(direct.p).Get(u"StructedAdditionalInfos").Object().Get(u"Count").Long(), 1);
}

// The totals view takes no read-only flag and reads the model's doubles at each get, so values set
// after wrapping show up.
TEST(InvoiceTotals, ReadTheModelsDoubles) {
  auto totals = std::make_shared<InvoiceTotals>();
  const LateBoundObject view(CInvoiceTotals::Wrap(totals).p);
  for (const char16_t* member : {u"Total", u"Vat", u"TotalWithVatExcluded"}) EXPECT_EQ(view.Get(member).vt(), VT_EMPTY);
  totals->Total = 120.5;
  totals->Vat = 0;
  EXPECT_EQ(view.Get(u"Total").Double(), 120.5);
  // A value of 0 reads as VT_R8, so VT_EMPTY means "never set", not zero.
  EXPECT_EQ(view.Get(u"Vat").vt(), VT_R8);
  // The totals have no put, so a put fails with DISP_E_MEMBERNOTFOUND.
  EXPECT_EQ(view.Put(u"Total", 1).error(), DISP_E_MEMBERNOTFOUND);
}

}  // namespace
