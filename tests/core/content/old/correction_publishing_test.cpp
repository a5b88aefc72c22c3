// How the differences of correction lines and the totals of their table or
// title follow the values before and after as they are set.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "core/content/old/invoice_correction.h"
#include "core/content/old/part/invoice_correction_table.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

namespace proto = Zendra::Api::Proto::Invoicing;
using namespace core::zendra::content::old;
using part::AmountsDiff;
using part::ItemFields;
using utils::kAbsentAmount;

// Tests how correction lines keep their differences and totals up to date. Setting a value before
// (OriginalValues) or after (CorrectedValues) stores the text, parses it and makes the line
// recompute its increase and decrease (AmountsInc, AmountsDec). The line's container then
// recomputes the matching total in TotalsInc or TotalsDec by summing all its lines; for extended
// lines that container is an InvoiceCorrectionTable, and for legacy lines an InvoiceCorrection. A
// container can only subscribe lines when it is owned by a shared pointer. Manual initialization
// stops both subscribing and recomputing. Lines builds one line of each kind, so every rule is
// checked on both.
constexpr double absent = kAbsentAmount;

// One line of each kind, each the only line of its container.
struct Lines {
  std::shared_ptr<part::InvoiceCorrectionTable> table = std::make_shared<part::InvoiceCorrectionTable>();
  std::shared_ptr<InvoiceCorrection> correction = InvoiceCorrection::Create();
  // Members are initialised in declaration order, so table and correction must come before the
  // lines added to them.
  std::shared_ptr<part::ExtendedInvoiceCorrectionItem> extended = table->AddItem();
  std::shared_ptr<part::InvoiceCorrectionItem> legacy = correction->AddItem();

  // Applies one before/after setter pair to both kinds of line, so their results can be compared
  // case by case.
  template <typename Set>
  void ForBoth(Set set) {
    set(*extended->OriginalValues, *extended->CorrectedValues);
    set(*legacy->OriginalValues, *legacy->CorrectedValues);
  }
};

using Setter = void (ItemFields::*)(std::string);

TEST(CorrectionPublishing, LegacyAndExtendedLinesDifferWhereTheirRulesDo) {
  const struct {
    const char* label;
    Setter set;
    double AmountsDiff::*amount;
    const char *before, *after;
    // An equal pair counts as an increase of 0 for extended lines. Legacy lines give the unchanged
    // side 0 for the total; for the other amounts they do so only when the values are equal, on
    // both sides for the subtotal and on the increase alone for VAT.
    double extendedInc, extendedDec, legacyInc, legacyDec;
  } cases[] = {
      {"total down", &ItemFields::SetTotal, &AmountsDiff::Total, "100", "80", absent, 20, 0, 20},
      {"total up", &ItemFields::SetTotal, &AmountsDiff::Total, "100", "130.5", 30.5, absent, 30.5, 0},
      {"total equal", &ItemFields::SetTotal, &AmountsDiff::Total, "100", "100.00", 0, absent, 0, 0},
      {"total from empty", &ItemFields::SetTotal, &AmountsDiff::Total, "", "50", 50, absent, 50, 0},
      {"without VAT down", &ItemFields::SetTotalWithVatExcluded, &AmountsDiff::TotalWithVatExcluded, "90", "60", absent,
       30, absent, 30},
      {"without VAT equal", &ItemFields::SetTotalWithVatExcluded, &AmountsDiff::TotalWithVatExcluded, "90", "90", 0,
       absent, 0, 0},
      {"VAT down", &ItemFields::SetVat, &AmountsDiff::Vat, " 18.5", "10abc", absent, 8.5, absent, 8.5},
      {"VAT equal", &ItemFields::SetVat, &AmountsDiff::Vat, "18", "18", 0, absent, 0, absent},
  };
  for (const auto& c : cases) {
    Lines lines;
    // An empty before text is absent, so "total from empty" gives 50 minus nothing, which is 50.
    lines.ForBoth([&](ItemFields& before, ItemFields& after) {
      (before.*c.set)(c.before);
      (after.*c.set)(c.after);
    });
    // The member pointer picks the amount, so one table of cases covers all three amounts.
    EXPECT_EQ((*lines.extended->AmountsInc).*c.amount, c.extendedInc) << c.label;
    EXPECT_EQ((*lines.extended->AmountsDec).*c.amount, c.extendedDec) << c.label;
    EXPECT_EQ((*lines.legacy->AmountsInc).*c.amount, c.legacyInc) << c.label;
    EXPECT_EQ((*lines.legacy->AmountsDec).*c.amount, c.legacyDec) << c.label;
  }
}

TEST(CorrectionPublishing, AnUnchangedLegacyLineSendsZeroNotMinusZero) {
  Lines lines;
  lines.ForBoth([](ItemFields& before, ItemFields& after) {
    before.SetTotal("100");
    after.SetTotal("100");
    before.SetTotalWithVatExcluded("80");
    after.SetTotalWithVatExcluded("80");
  });
  proto::InvoiceCorrectionItem message;
  lines.legacy->ToProto(message);
  // Unchanged legacy lines write "0.00" on both sides, and the title total below uses the shortest
  // form, "0".
  EXPECT_EQ(message.amountsinc().total(), "0.00");
  EXPECT_EQ(message.amountsdec().total(), "0.00");
  EXPECT_EQ(message.amountsdec().totalwithvatexcluded(), "0.00");
  proto::InvoiceCorrectionInfo title;
  lines.correction->ToProto(title);
  EXPECT_EQ(title.totalsdec().total(), "0");
}

TEST(CorrectionPublishing, ExciseDifferencesAreTextsWithTwoDecimals) {
  const struct {
    const char *before, *after, *inc, *dec;
  } cases[] = {
      {"10", "12.5", "2.50", "0.00"},
      {"12.5", "10", "0.00", "2.50"},
      {"7", "7.0", "", ""},
      {"5", "Без акциза", "0.00", "5.00"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    Lines lines;
    lines.ForBoth([&](ItemFields& before, ItemFields& after) {
      // The second argument asks for the change to be published. Without it the differences are
      // not updated.
      before.SetExcise(c.before, true);
      after.SetExcise(c.after, true);
    });
    for (const AmountsDiff* inc : {lines.extended->AmountsInc.get(), lines.legacy->AmountsInc.get()})
      EXPECT_EQ(inc->Excise, c.inc) << c.before << " -> " << c.after;
    for (const AmountsDiff* dec : {lines.extended->AmountsDec.get(), lines.legacy->AmountsDec.get()})
      EXPECT_EQ(dec->Excise, c.dec) << c.before << " -> " << c.after;
  }
  // The excise is not published unless asked, and never totalled.
  Lines lines;
  lines.extended->CorrectedValues->SetExcise("3", false);
  EXPECT_EQ(lines.extended->AmountsInc->Excise, "");
  lines.extended->CorrectedValues->SetExcise("3", true);
  EXPECT_EQ(lines.extended->AmountsInc->Excise, "3.00");
  // The excise never reaches the container's totals.
  EXPECT_TRUE(lines.table->TotalsInc->IsEmpty());
}

TEST(CorrectionPublishing, AFailingLineStopsThePublicationAfterTheTextIsStored) {
  Lines lines;
  lines.ForBoth([](ItemFields& before, ItemFields& after) {
    before.SetTotal("100");
    after.SetTotal("90");
  });
  lines.ForBoth([](ItemFields&, ItemFields& after) {
    try {
      after.SetTotal("ninety");
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "invalid stod argument");
    }
    // The text is kept before parsing, so a failing parse leaves text and numbers out of step. The
    // differences and totals keep the earlier 10.
    EXPECT_EQ(after.Total, "ninety");
  });
  // Neither the lines nor their containers moved.
  EXPECT_EQ(lines.extended->AmountsDec->Total, 10);
  EXPECT_EQ(lines.table->TotalsDec->Total, 10);
  EXPECT_EQ(lines.legacy->AmountsDec->Total, 10);
  EXPECT_EQ(lines.correction->TotalsDec->Total, 10);
  // An out-of-range text throws as well.
  EXPECT_THROW(lines.extended->CorrectedValues->SetVat("1e999"), std::out_of_range);
}

TEST(CorrectionPublishing, ALineReadsTheTextsAsTheyAreNowHoweverTheyWereWritten) {
  Lines lines;
  lines.ForBoth([](ItemFields& before, ItemFields& after) {
    before.SetTotal("100");
    after.SetTotal("80");
  });
  // Written around the setters, then published: the same length, an earlier
  // text again, one too long to be kept, a change on the side not published.
  const struct {
    const char *before, *after;
    double decrease;
  } steps[] = {
      {"100", "75", 25}, {"100", "80", 20}, {"100", "   60.0000000000000", 40}, {"100", "60", 40}, {"90", "60", 30},
  };
  for (const auto& step : steps) {
    lines.ForBoth([&](ItemFields& before, ItemFields& after) {
      // Assigning the text fields directly skips the setters. Nothing is recomputed until Publish
      // is called.
      before.Total = step.before;
      after.Total = step.after;
      // Publish is called only on the after side, yet the last step shows that the decrease also
      // follows a new before text.
      after.Publish("subtotal");
    });
    EXPECT_EQ(lines.extended->AmountsDec->Total, step.decrease) << step.after;
    EXPECT_EQ(lines.legacy->AmountsDec->Total, step.decrease) << step.after;
    EXPECT_EQ(lines.correction->TotalsDec->Total, step.decrease) << step.after;
  }
}

TEST(CorrectionPublishing, TotalsSumTheDifferencesOfEveryLineLeavingAbsentOnesOut) {
  const auto table = std::make_shared<part::InvoiceCorrectionTable>();
  const auto first = table->AddItem();
  const auto second = table->AddItem();
  first->OriginalValues->SetVat("10");
  first->CorrectedValues->SetVat("15");
  EXPECT_EQ(table->TotalsInc->Vat, 5);
  second->OriginalValues->SetVat("10");
  second->CorrectedValues->SetVat("8");  // a decrease: its increase is absent
  EXPECT_EQ(table->TotalsInc->Vat, 5);
  EXPECT_EQ(table->TotalsDec->Vat, 2);
  first->CorrectedValues->SetVat("9");
  // Once neither line is an increase, the increase total is absent, not 0.
  EXPECT_EQ(table->TotalsInc->Vat, absent);
  // The decreases of 1 and 2 sum to 3.
  EXPECT_EQ(table->TotalsDec->Vat, 3);
  // Only the published amount is recomputed.
  EXPECT_EQ(table->TotalsInc->Total, absent);
  // The manually set total stays, because only the excise and the subtotal are changed below, and
  // the excise is never totalled.
  table->TotalsInc->SetTotal(77.0);
  first->CorrectedValues->SetExcise("4", true);
  second->CorrectedValues->SetTotalWithVatExcluded("1");
  EXPECT_EQ(table->TotalsInc->Total, 77);
  EXPECT_EQ(table->TotalsInc->TotalWithVatExcluded, 1);
}

TEST(CorrectionPublishing, ManualInitializationStopsSubscribingAndRecomputing) {
  const auto table = std::make_shared<part::InvoiceCorrectionTable>();
  const auto subscribed = table->AddItem();
  // Lines added from now on are not subscribed to the table.
  table->SetManualInitialization(true);
  const auto manual = table->AddItem();
  subscribed->CorrectedValues->SetTotal("40");
  EXPECT_EQ(subscribed->AmountsInc->Total, 40);  // the line itself still follows
  // While manual initialization is on, the table does not recompute, even for a subscribed line.
  EXPECT_EQ(table->TotalsInc->Total, absent);
  table->TotalsInc->SetTotal(1.0);

  table->SetManualInitialization(false);
  EXPECT_EQ(table->TotalsInc->Total, 1);  // nothing until the next change
  manual->CorrectedValues->SetTotal("25");
  // The manual line does not recompute its own differences either.
  EXPECT_EQ(manual->AmountsInc->Total, absent);
  EXPECT_EQ(table->TotalsInc->Total, 1);
  manual->AmountsInc->SetTotal(2.5);
  subscribed->CorrectedValues->SetTotal("50");
  // 50 from the subscribed line plus the manually set 2.5: the sum reads every line.
  EXPECT_EQ(table->TotalsInc->Total, 52.5);  // every line counts, subscribed or not

  // The title's switch works the same way.
  const auto correction = InvoiceCorrection::Create();
  const auto item = correction->AddItem();
  // Switched on after the item was added, so the item keeps following its values while the title's
  // totals stay as set.
  correction->SetManualInitialization(true);
  correction->TotalsInc->SetTotal(500.0);
  correction->TotalsDec->SetVat(7.0);
  item->CorrectedValues->SetTotal("10");
  item->CorrectedValues->SetVat("0");
  EXPECT_EQ(correction->TotalsInc->Total, 500);
  EXPECT_EQ(correction->TotalsDec->Vat, 7);
  EXPECT_EQ(item->AmountsInc->Total, 10);
}

TEST(CorrectionPublishing, TheTitleRecomputesOnlyThePublishedTotal) {
  const auto correction = InvoiceCorrection::Create();
  correction->TotalsInc->SetVat(3.0);
  correction->TotalsDec->SetVat(4.0);
  // With no items, recomputing VAT sets both VAT totals to absent.
  correction->OnItemChanged("vat");
  EXPECT_EQ(correction->TotalsInc->Vat, absent);
  EXPECT_EQ(correction->TotalsDec->Vat, absent);

  const auto first = correction->AddItem();
  const auto second = correction->AddItem();
  correction->TotalsInc->SetVat(99.0);
  correction->TotalsDec->SetTotalWithVatExcluded(98.0);
  first->OriginalValues->SetTotal("100");
  second->OriginalValues->SetTotal("10");
  second->CorrectedValues->SetTotal("30");
  // The second line increased from 10 to 30. The first has no corrected total, so it counts as a
  // decrease of the whole 100.
  EXPECT_EQ(correction->TotalsInc->Total, 20);
  EXPECT_EQ(correction->TotalsDec->Total, 100);  // the first line lost everything
  EXPECT_EQ(correction->TotalsInc->Vat, 99);
  EXPECT_EQ(correction->TotalsDec->TotalWithVatExcluded, 98);
  // A change before the correction reaches the totals with the line's new
  // difference, since the line is called first.
  first->OriginalValues->SetTotal("0");
  EXPECT_EQ(correction->TotalsDec->Total, 0);
  EXPECT_EQ(correction->TotalsInc->Total, 20);
}

TEST(CorrectionPublishing, AContainerNotOwnedBySharedPointerCannotAddSubscribedLines) {
  part::InvoiceCorrectionTable table;
  // Subscribing needs a shared pointer to the container, so an object on the stack throws
  // std::bad_weak_ptr and is left with no items.
  EXPECT_THROW(table.AddItem(), std::bad_weak_ptr);
  EXPECT_TRUE(table.IsEmpty());
  InvoiceCorrection correction;
  EXPECT_THROW(correction.AddItem(), std::bad_weak_ptr);
  EXPECT_TRUE(correction.Items.empty());

  table.SetManualInitialization(true);
  correction.SetManualInitialization(true);
  // In manual mode no subscription is made, so adding works without a shared pointer.
  EXPECT_NE(table.AddItem(), nullptr);
  EXPECT_NE(correction.AddItem(), nullptr);
}

TEST(CorrectionPublishing, LinesOfATableReadFromItsMessageAreSubscribed) {
  proto::InvoiceCorrectionTable message;
  message.mutable_totalsinc()->set_total("0.00");
  message.mutable_totalsdec()->set_total("5");
  message.mutable_totalsdec()->set_vat("1");
  auto* item = message.add_items();
  item->set_product("Бумага");
  item->mutable_originalvalues()->set_total("100");
  item->mutable_originalvalues()->set_taxrate(proto::Percent_20);
  item->mutable_correctedvalues()->set_total("95");
  item->mutable_amountsdec()->set_total("5");
  item->mutable_amountsdec()->set_excise("без акциза");
  item->set_itemaccountdebit("41");
  item->add_additionalinfos()->set_key("k");

  const auto table = std::make_shared<part::InvoiceCorrectionTable>();
  part::InvoiceCorrectionTable::FromProto(message, *table);
  EXPECT_EQ(table->TotalsInc->Total, absent);  // "0.00" reads as absent
  EXPECT_EQ(table->TotalsDec->Total, 5);
  ASSERT_EQ(table->GetItems().size(), 1u);
  const auto& line = *table->GetItems().front();
  EXPECT_EQ(line.GetProduct(), "Бумага");
  EXPECT_EQ(line.GetOriginalValues()->GetTaxRate(), 4);
  // The no-excise marker read from the message is cleared, as the setter does.
  EXPECT_EQ(line.GetAmountsDec()->GetExcise(), "");
  EXPECT_EQ(line.GetAmountsInc()->GetTotal(), absent);  // taken as they are
  EXPECT_EQ(line.GetItemAccountDebit(), "41");
  EXPECT_EQ(line.GetItemAccountCredit(), "");

  proto::InvoiceCorrectionTable back;
  table->ToProto(back);
  EXPECT_FALSE(back.has_totalsinc());
  EXPECT_EQ(back.totalsdec().total(), "5");
  // VAT is rewritten with two decimals, while the total keeps its shortest form, "5".
  EXPECT_EQ(back.totalsdec().vat(), "1.00");
  // An absent increase is not written for an extended line.
  EXPECT_FALSE(back.items(0).has_amountsinc());
  EXPECT_EQ(back.items(0).amountsdec().total(), "5.00");
  EXPECT_FALSE(back.items(0).has_itemaccountcredit());

  line.GetCorrectedValues()->SetTotal("90");
  // Changing a value recomputes from the stored values: 100 minus 90 gives 10, replacing the 5
  // read from the message, and the table's decrease total follows.
  EXPECT_EQ(line.GetAmountsDec()->GetTotal(), 10);
  EXPECT_EQ(table->TotalsDec->Total, 10);
  EXPECT_EQ(table->TotalsInc->Total, absent);
}

TEST(CorrectionPublishing, UntouchedLinesWriteTheirValuesAndOnlyLegacyDifferences) {
  Lines lines;
  proto::ExtendedInvoiceCorrectionItem extended;
  lines.extended->ToProto(extended);
  EXPECT_FALSE(extended.has_product());
  EXPECT_TRUE(extended.has_originalvalues());
  EXPECT_TRUE(extended.originalvalues().has_taxrate());
  // The tax rate is written even on an untouched line, as 0.
  EXPECT_EQ(extended.originalvalues().taxrate(), 0);
  EXPECT_FALSE(extended.originalvalues().has_total());
  EXPECT_TRUE(extended.has_correctedvalues());
  EXPECT_FALSE(extended.has_amountsinc());
  EXPECT_FALSE(extended.has_amountsdec());

  proto::InvoiceCorrectionItem legacy;
  lines.legacy->ToProto(legacy);
  EXPECT_TRUE(legacy.has_originalvalues());
  EXPECT_TRUE(legacy.has_correctedvalues());
  EXPECT_TRUE(legacy.has_amountsinc());
  // Legacy lines always write both difference parts, empty when nothing is set, while extended
  // lines leave them out.
  EXPECT_EQ(legacy.amountsinc().ByteSizeLong(), 0u);
  EXPECT_TRUE(legacy.has_amountsdec());
  EXPECT_EQ(legacy.amountsdec().ByteSizeLong(), 0u);

  proto::InvoiceCorrectionTable table;
  lines.table->ToProto(table);
  // Empty totals are not written for the table.
  EXPECT_FALSE(table.has_totalsinc());
  EXPECT_FALSE(table.has_totalsdec());
  EXPECT_EQ(table.items_size(), 1);
}

}  // namespace
