// The correction table of the universal correction document, its rows, the
// values before and after, and the totals, used late-bound.

#include "objects/content/invoice_correction_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "addin/support/value_collection.h"
#include "core/content/common/additional_info.h"
#include "core/content/old/part/invoice_correction_item.h"
#include "core/content/old/part/invoice_correction_table.h"
#include "core/content/old/part/item_fields.h"
#include "core/content/old/part/totals_diff.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/objects/content/content_test_support.h"

namespace {

using core::zendra::content::old::part::InvoiceCorrectionItem;
using core::zendra::content::old::part::InvoiceCorrectionTable;
using core::zendra::content::old::part::ItemFields;
using core::zendra::content::old::part::TotalsDiff;
using namespace content_test;
using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;

// A table over a new model and its host view; the rows are added through the view.
struct Table {
  // The tests keep this model so they can read its fields directly and check what the view's puts
  // wrote into it.
  std::shared_ptr<InvoiceCorrectionTable> model = std::make_shared<InvoiceCorrectionTable>();
  // A false second argument gives a writable view; ReadOnlyTableAndItsChildren passes true to get
  // a read-only one.
  LateBoundObject view{CInvoiceCorrectionTable::Wrap(model, false).p};

  // Adds a row through the view, then puts the corrected total first and the original total
  // second. For before 100 and after 150, the row's AmountsInc total reads 50.
  LateBoundObject AddRow(double before, double after) const {
    const LateBoundObject row = view.Call(u"AddItem").Object();
    EXPECT_TRUE(row.Get(u"CorrectedValues").Object().Put(u"Total", after).ok());
    EXPECT_TRUE(row.Get(u"OriginalValues").Object().Put(u"Total", before).ok());
    return row;
  }
  // Reads the Total member of the totals child named by totals, either TotalsInc or TotalsDec.
  CallResult Total(const char16_t* totals) const { return view.Get(totals).Object().Get(u"Total"); }
};

// A fresh table reads ManualInitialization as a VT_BOOL false and has no items. Each totals member
// reads VT_EMPTY, not zero.
TEST(InvoiceCorrectionTable, NewTableIsAutomaticAndEmpty) {
  Table table;
  const CallResult manual = table.view.Get(u"ManualInitialization");
  EXPECT_EQ(manual.vt(), VT_BOOL);
  EXPECT_FALSE(manual.Bool());
  EXPECT_EQ(table.view.Get(u"Items").Object().Get(u"Count").Long(), 0);
  for (const char16_t* totals : {u"TotalsInc", u"TotalsDec"}) {
    const LateBoundObject view = table.view.Get(totals).Object();
    // Two gets of the same totals child return the same object pointer, not a fresh wrapper each
    // time.
    EXPECT_EQ(table.view.Get(totals).Object().get(), view.get());
    for (const char16_t* member : {u"TotalWithVatExcluded", u"Vat", u"Total"})
      EXPECT_EQ(view.Get(member).vt(), VT_EMPTY);
  }
}

// A row whose total rises adds to the increase side only; a row whose total falls adds to the
// decrease side only.
TEST(InvoiceCorrectionTable, AutomaticTotalsFollowTheRows) {
  Table table;
  // 150 minus 100 gives 50 on AmountsInc. AmountsDec gets no value at all, so it reads VT_EMPTY
  // rather than 0.
  const LateBoundObject up = table.AddRow(100, 150);
  EXPECT_EQ(up.Get(u"AmountsInc").Object().Get(u"Total").Double(), 50.0);
  EXPECT_EQ(up.Get(u"AmountsDec").Object().Get(u"Total").vt(), VT_EMPTY);
  EXPECT_EQ(table.Total(u"TotalsInc").Double(), 50.0);
  EXPECT_EQ(table.Total(u"TotalsDec").vt(), VT_EMPTY);

  // 80 down to 30 is a decrease of 50. TotalsInc keeps the first row's 50, because each totals
  // side sums only its own direction.
  const LateBoundObject down = table.AddRow(80, 30);
  EXPECT_EQ(down.Get(u"AmountsDec").Object().Get(u"Total").Double(), 50.0);
  EXPECT_EQ(table.Total(u"TotalsInc").Double(), 50.0);
  EXPECT_EQ(table.Total(u"TotalsDec").Double(), 50.0);
  // A corrected total reads back as text with six decimals, so 150 reads "150.000000".
  EXPECT_EQ(up.Get(u"CorrectedValues").Object().Get(u"Total").Text(), u"150.000000");

  // The VAT and the excise follow too; a text is taken as the number it reads.
  const LateBoundObject after = up.Get(u"CorrectedValues").Object();
  // The original VAT was never given, so the whole 20.5 becomes the row's VAT increase and the
  // table's VAT increase.
  ASSERT_TRUE(after.Put(u"Vat", u"20.5").ok());
  EXPECT_EQ(up.Get(u"AmountsInc").Object().Get(u"Vat").Double(), 20.5);
  EXPECT_EQ(table.view.Get(u"TotalsInc").Object().Get(u"Vat").Double(), 20.5);
  ASSERT_TRUE(after.Put(u"Excise", u"12.5").ok());
  // Excise reads with two decimals, so 12.5 reads "12.50". The decrease side reads "0.00" instead
  // of empty.
  EXPECT_EQ(up.Get(u"AmountsInc").Object().Get(u"Excise").Text(), u"12.50");
  EXPECT_EQ(up.Get(u"AmountsDec").Object().Get(u"Excise").Text(), u"0.00");
  // The no-excise marker is stored as an empty text, and the row's excise amount then reads empty
  // as well.
  ASSERT_TRUE(after.Put(u"Excise", u"Без акциза").ok());
  EXPECT_EQ(after.Get(u"Excise").Text(), u"");
  EXPECT_EQ(up.Get(u"AmountsInc").Object().Get(u"Excise").Text(), u"");
}

// With manual mode on before AddItem, the new row is not linked to the totals. Its amounts and
// both table totals stay VT_EMPTY even after the totals are put.
TEST(InvoiceCorrectionTable, ManualModeSetBeforeAddItemKeepsEveryAmount) {
  Table table;
  ASSERT_TRUE(table.view.Put(u"ManualInitialization", true).ok());
  // The put on the view reaches the model's own flag.
  EXPECT_TRUE(table.model->ManualInitialization);
  const LateBoundObject row = table.AddRow(100, 150);
  EXPECT_EQ(row.Get(u"AmountsInc").Object().Get(u"Total").vt(), VT_EMPTY);
  EXPECT_EQ(row.Get(u"AmountsDec").Object().Get(u"Total").vt(), VT_EMPTY);
  EXPECT_EQ(table.Total(u"TotalsInc").vt(), VT_EMPTY);
  EXPECT_EQ(table.Total(u"TotalsDec").vt(), VT_EMPTY);

  // Switching back connects nothing, and the host fills amounts and totals.
  ASSERT_TRUE(table.view.Put(u"ManualInitialization", false).ok());
  // The row added in manual mode still follows nothing: a new corrected total leaves AmountsInc
  // empty.
  ASSERT_TRUE(row.Get(u"CorrectedValues").Object().Put(u"Total", 170).ok());
  EXPECT_EQ(row.Get(u"AmountsInc").Object().Get(u"Total").vt(), VT_EMPTY);
  // In this mode the host puts the totals itself. The put is stored in the model as the double 70.
  ASSERT_TRUE(table.view.Get(u"TotalsInc").Object().Put(u"Total", 70).ok());
  EXPECT_EQ(table.model->TotalsInc->Total, 70.0);

  // A row that follows nothing stores any text.
  ASSERT_TRUE(row.Get(u"CorrectedValues").Object().Put(u"Total", u"abc").ok());
  // The text "abc" is kept as given, because this row's values are never parsed into numbers.
  EXPECT_EQ(row.Get(u"CorrectedValues").Object().Get(u"Total").Text(), u"abc");
}

// A row added before manual mode was turned on still updates its own amounts: 190 minus 100 gives
// 90. TotalsInc stays at the earlier 50.
TEST(InvoiceCorrectionTable, ManualModeSetAfterAddItemStopsOnlyTheTotals) {
  Table table;
  const LateBoundObject row = table.AddRow(100, 150);
  ASSERT_TRUE(table.view.Put(u"ManualInitialization", true).ok());
  ASSERT_TRUE(row.Get(u"CorrectedValues").Object().Put(u"Total", 190).ok());
  EXPECT_EQ(row.Get(u"AmountsInc").Object().Get(u"Total").Double(), 90.0);
  EXPECT_EQ(table.Total(u"TotalsInc").Double(), 50.0);
}

// On a row that feeds the totals, a text that cannot be read as a number is refused, and the
// stored value does not change.
TEST(InvoiceCorrectionTable, RefusedTextOfAFollowedRowChangesNothing) {
  Table table;
  const LateBoundObject row = table.AddRow(100, 150);
  const LateBoundObject after = row.Get(u"CorrectedValues").Object();
  struct Case {
    const char16_t* member;
    const char16_t* text;
    const char16_t* description;
  };
  // The descriptions are the messages of the exceptions std::stod throws. "1e999" overflows a
  // double. A lone space holds no digits, so it is invalid.
  const Case cases[] = {
      {u"Total", u"abc", u"invalid stod argument"},    {u"Total", u"1e999", u"stod argument out of range"},
      {u"Vat", u"НДС", u"invalid stod argument"},      {u"TotalWithVatExcluded", u" ", u"invalid stod argument"},
      {u"Excise", u"акциз", u"invalid stod argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(std::u16string(c.member) + u" " + c.text));
    // The text is read before the put so the test can show the refused put left it unchanged.
    const std::u16string before = after.Get(c.member).Text();
    const CallResult put = after.Put(c.member, c.text);
    EXPECT_EQ(put.error(), kStodFailure) << put;
    EXPECT_EQ(put.description, c.description);
    // The error source names the interface without the C prefix, followed by the member.
    EXPECT_EQ(put.source, u"InvoiceItemFields." + std::u16string(c.member));
    EXPECT_EQ(after.Get(c.member).Text(), before);
  }
  // After every refusal, the amounts and totals still hold the 50 from AddRow.
  EXPECT_EQ(row.Get(u"AmountsInc").Object().Get(u"Total").Double(), 50.0);
  EXPECT_EQ(table.Total(u"TotalsInc").Double(), 50.0);
  // The empty text reads as 0.
  ASSERT_TRUE(after.Put(u"Total", u"").ok());
  // The original 100 minus the corrected 0 gives a decrease of 100, on the row and on the table.
  EXPECT_EQ(row.Get(u"AmountsDec").Object().Get(u"Total").Double(), 100.0);
  EXPECT_EQ(table.Total(u"TotalsDec").Double(), 100.0);
}

// Each kind of member formats a number differently. Total, Vat and TotalWithVatExcluded keep six
// decimals. Quantity rounds to at most three decimals and drops trailing zeros, so 1.23456 reads
// "1.235". Price keeps two decimals, so 3 reads "3.00". A text given to Price is stored as given.
TEST(InvoiceItemFields, PutsPerMemberKind) {
  auto fields = std::make_shared<ItemFields>();
  const LateBoundObject view(CInvoiceItemFields::Wrap(fields, false).p);
  LONG referred = 4;
  ATL::CComVariant byRef = Typed(VT_BYREF | VT_I4);
  // The VT_BYREF|VT_I4 variant is read through its pointer, so Vat receives 4 and reads
  // "4.000000".
  byRef.plVal = &referred;
  struct Case {
    const char16_t* member;
    Arg value;
    const char16_t* read;
  };
  const Case cases[] = {
      {u"Total", 12.5, u"12.500000"}, {u"Vat", Arg(byRef), u"4.000000"}, {u"TotalWithVatExcluded", -0.5, u"-0.500000"},
      {u"Quantity", 2.5, u"2.5"},     {u"Quantity", 1.23456, u"1.235"},  {u"Price", 3, u"3.00"},
      {u"Price", u"три", u"три"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(std::u16string(c.member) + u" " + c.read));
    ASSERT_TRUE(view.Put(c.member, c.value).ok());
    const CallResult read = view.Get(c.member);
    // Every member of these fields reads back as a VT_BSTR, whatever type was put.
    EXPECT_EQ(read.vt(), VT_BSTR);
    EXPECT_EQ(read.Text(), c.read);
  }
  // A VT_BOOL (type 11) is refused with the variant type number in the description. Quantity keeps
  // its last value, "1.235".
  const CallResult refused = view.Put(u"Quantity", true);
  EXPECT_EQ(refused.error(), kWrongVariantType);
  EXPECT_EQ(refused.description, u"Неверный тип варианты\nUnexpected VT_VARIANT: 11");
  EXPECT_EQ(fields->Quantity, "1.235");

  ASSERT_TRUE(view.Put(u"UnitCode", u"796").ok());
  EXPECT_EQ(view.Get(u"UnitCode").Text(), u"796");
  // TaxRate starts at the "без НДС" name. "10/110" is stored as enum value 5. The same name with
  // spaces is not matched.
  EXPECT_EQ(view.Get(u"TaxRate").Text(), u"без НДС");
  ASSERT_TRUE(view.Put(u"TaxRate", u"10/110").ok());
  EXPECT_EQ(fields->TaxRate, 5);
  EXPECT_EQ(view.Put(u"TaxRate", u"10 / 110").error(), kUnsupportedEnumValue);
  // The no-excise marker also matches in upper case and is stored as empty.
  ASSERT_TRUE(view.Put(u"Excise", u"БЕЗ АКЦИЗА").ok());
  EXPECT_EQ(view.Get(u"Excise").Text(), u"");

  // A get that fails reports under the class's name for the total only.
  fields->Total = "\xff\xfe";
  fields->Vat = "\xff\xfe";
  const CallResult total = view.Get(u"Total");
  EXPECT_FALSE(total.ok()) << total;
  // Only Total reports under the C-prefixed class name; Vat reports under the plain interface
  // name.
  EXPECT_EQ(total.source, u"CInvoiceItemFields.Total");
  EXPECT_EQ(view.Get(u"Vat").source, u"InvoiceItemFields.Vat");
  ATL::CComPtr<IInvoiceItemFields> direct = CInvoiceItemFields::Wrap(fields, false);
  // A direct call with a null out pointer returns E_POINTER.
  EXPECT_EQ(direct->get_Quantity(nullptr), E_POINTER);
}

// The totals-difference members parse a text into a double and always read back as VT_R8.
TEST(InvoiceTotalsDiff, TextPutsAreReadAsNumbers) {
  auto totals = std::make_shared<TotalsDiff>();
  const LateBoundObject view(CInvoiceTotalsDiff::Wrap(totals, false).p);
  for (const char16_t* member : {u"TotalWithVatExcluded", u"Vat", u"Total"}) {
    SCOPED_TRACE(Ascii(std::u16string(member)));
    ASSERT_TRUE(view.Put(member, u"20.5").ok());
    const CallResult read = view.Get(member);
    EXPECT_EQ(read.vt(), VT_R8);
    EXPECT_EQ(read.Double(), 20.5);
    const CallResult letters = view.Put(member, u"abc");
    EXPECT_EQ(letters.error(), kStodFailure);
    EXPECT_EQ(letters.description, u"invalid stod argument");
    EXPECT_EQ(letters.source, u"InvoiceTotalsDiff." + std::u16string(member));
    // After the refused "abc", the member still reads the 20.5 from the previous put.
    EXPECT_EQ(view.Get(member).Double(), 20.5);
    ASSERT_TRUE(view.Put(member, 7).ok());
    EXPECT_EQ(view.Get(member).Double(), 7.0);
  }
  // An empty variant, type 0, is refused, as is the VT_BOOL put in PutsPerMemberKind.
  EXPECT_EQ(view.Put(u"Vat", ATL::CComVariant()).description, u"Неверный тип варианты\nUnexpected VT_VARIANT: 0");
}

// A view wrapped read-only still accepts ManualInitialization and the two row account members, and
// writes them into the model.
TEST(InvoiceCorrectionTable, ReadOnlyTableAndItsChildren) {
  auto model = std::make_shared<InvoiceCorrectionTable>();
  model->AddItem()->AddStructedAdditionalInfo();
  const LateBoundObject view(CInvoiceCorrectionTable::Wrap(model, true).p);

  // Three puts write a read-only object.
  ASSERT_TRUE(view.Put(u"ManualInitialization", true).ok());
  EXPECT_TRUE(view.Get(u"ManualInitialization").Bool());
  const LateBoundObject row = view.Get(u"Items").Object().Call(u"GetItem", {0}).Object();
  ASSERT_TRUE(row.Put(u"ItemAccountDebit", u"41.01").ok());
  ASSERT_TRUE(row.Put(u"ItemAccountCredit", u"60.01").ok());
  EXPECT_EQ(row.Get(u"ItemAccountDebit").Text(), u"41.01");
  EXPECT_EQ(model->Items[0]->ItemAccountCredit, "60.01");

  // AddItem is refused on the read-only table, and no row is added to the model.
  const CallResult add = view.Call(u"AddItem");
  EXPECT_EQ(add.error(), kReadOnly);
  EXPECT_EQ(add.source, u"InvoiceCorrectionTable.AddItem");
  EXPECT_EQ(model->Items.size(), 1u);
  EXPECT_EQ(view.Get(u"TotalsInc").Object().Put(u"Total", u"abc").error(), kReadOnly);
  // The row here is exposed as the extended correction item, so its errors name that interface.
  EXPECT_EQ(row.Put(u"Product", u"x").source, u"ExtendedInvoiceCorrectionItem.Product");
  EXPECT_EQ(row.Call(u"AddStructedAdditionalInfo").error(), kReadOnly);
  EXPECT_EQ(row.Get(u"StructedAdditionalInfos").Object().Call(u"GetItem", {0}).Object().Put(u"Key", u"x").error(),
            kReadOnly);
  for (const char16_t* child : {u"OriginalValues", u"CorrectedValues"}) {
    const LateBoundObject values = row.Get(child).Object();
    // Bool values are refused as read-only, not as a wrong type, so the read-only check comes
    // before the argument is looked at.
    for (const char16_t* member : {u"Excise", u"UnitCode", u"TaxRate", u"Total", u"Quantity"}) {
      const CallResult put = values.Put(member, true);
      EXPECT_EQ(put.error(), kReadOnly) << put;
    }
  }
  EXPECT_EQ(row.Get(u"AmountsInc").Object().Put(u"Total", 1).error(), kReadOnly);
  // None of the refused puts reached the model.
  EXPECT_TRUE(model->Items[0]->CorrectedValues->Total.empty());
}

// AddItem appends the row to the model even when the out pointer is null. Only then does it return
// E_POINTER, and the new row is visible through Items.
TEST(InvoiceCorrectionTable, AddItemWithANullOutPointerStillAddsTheRow) {
  auto model = std::make_shared<InvoiceCorrectionTable>();
  ATL::CComPtr<IInvoiceCorrectionTable> direct = CInvoiceCorrectionTable::Wrap(model, false);
  EXPECT_EQ(direct->AddItem(nullptr), E_POINTER);
  ASSERT_EQ(model->Items.size(), 1u);
  EXPECT_EQ(LateBoundObject(direct.p).Get(u"Items").Object().Get(u"Count").Long(), 1);
  EXPECT_EQ(direct->get_TotalsInc(nullptr), E_POINTER);
  EXPECT_EQ(direct->get_ManualInitialization(nullptr), E_POINTER);

  // The row's children are the model's own parts.
  const LateBoundObject row = LateBoundObject(direct.p).Get(u"Items").Object().Call(u"GetItem", {0}).Object();
  // The row's value children write into the model's own OriginalValues, and repeated gets return
  // the same child object.
  ASSERT_TRUE(row.Get(u"OriginalValues").Object().Put(u"UnitCode", u"796").ok());
  EXPECT_EQ(model->Items[0]->OriginalValues->UnitCode, "796");
  EXPECT_EQ(row.Get(u"OriginalValues").Object().get(), row.Get(u"OriginalValues").Object().get());
  ATL::CComPtr<IExtendedInvoiceCorrectionItem> rowDirect;
  // The row answers QueryInterface for the extended item interface. Its AddStructedAdditionalInfo
  // with a null out pointer still appends to the model.
  ASSERT_EQ(row.get()->QueryInterface(IID_IExtendedInvoiceCorrectionItem, reinterpret_cast<void**>(&rowDirect)), S_OK);
  EXPECT_EQ(rowDirect->AddStructedAdditionalInfo(nullptr), E_POINTER);
  EXPECT_EQ(model->Items[0]->StructedAdditionalInfos.size(), 1u);
}

// WrapAndAppend both wraps the item and adds that same wrapper to the collection, so GetItem(0)
// returns the returned pointer.
TEST(InvoiceCorrectionItem, RowOfAnInvoiceCorrection) {
  auto item = std::make_shared<InvoiceCorrectionItem>();
  item->AddStructedAdditionalInfo()->Key = "Партия";
  ATL::CComPtr<IValueCollection> collection = CValueCollection::Create();
  ATL::CComPtr<IInvoiceCorrectionItem> appended = CInvoiceCorrectionItem::WrapAndAppend(collection, item, false);
  const LateBoundObject items(collection.p);
  EXPECT_EQ(items.Call(u"GetItem", {0}).Object().get(), static_cast<IDispatch*>(appended.p));

  const LateBoundObject view(appended.p);
  ASSERT_TRUE(view.Put(u"Product", u"Болт").ok());
  EXPECT_EQ(item->Product, "Болт");
  // Additional info added to the model before wrapping is visible through the view.
  EXPECT_EQ(view.Get(u"StructedAdditionalInfos").Object().Call(u"GetItem", {0}).Object().Get(u"Key").Text(), u"Партия");
  ASSERT_TRUE(view.Call(u"AddStructedAdditionalInfo").ok());
  EXPECT_EQ(item->StructedAdditionalInfos.size(), 2u);
  ASSERT_TRUE(view.Get(u"AmountsDec").Object().Put(u"Vat", 3).ok());
  // A put on an AmountsDec child is stored as a double in the model.
  EXPECT_EQ(item->AmountsDec->Vat, 3.0);

  // WrapToVariant with true gives a VT_DISPATCH read-only view. Its errors name the plain item
  // interface, unlike the extended row in a read-only table. Reads still work.
  const ATL::CComVariant readOnly = CInvoiceCorrectionItem::WrapToVariant(item, true);
  ASSERT_EQ(readOnly.vt, VT_DISPATCH);
  const LateBoundObject readOnlyView(readOnly.pdispVal);
  const CallResult product = readOnlyView.Put(u"Product", u"x");
  EXPECT_EQ(product.error(), kReadOnly);
  EXPECT_EQ(product.source, u"InvoiceCorrectionItem.Product");
  EXPECT_EQ(readOnlyView.Call(u"AddStructedAdditionalInfo").source, u"InvoiceCorrectionItem.AddStructedAdditionalInfo");
  EXPECT_EQ(readOnlyView.Get(u"CorrectedValues").Object().Put(u"Price", 1).error(), kReadOnly);
  EXPECT_EQ(readOnlyView.Get(u"Product").Text(), u"Болт");
}

}  // namespace
