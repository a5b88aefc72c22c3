// The differences of a correction line and of a whole correction, and the
// parts of the universal correction document that describe what it
// corrects, with their messages.

#include <gtest/gtest.h>

#include <limits>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>

#include "core/content/old/part/amounts_diff.h"
#include "core/content/old/part/event_content.h"
#include "core/content/old/part/invoice_for_correction_info.h"
#include "core/content/old/part/totals_diff.h"
#include "core/content/old/utils/publishing.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

namespace proto = Zendra::Api::Proto::Invoicing;
using namespace core::zendra::content::old;
using part::AmountsDiff;
using part::TotalsDiff;
using utils::kAbsentAmount;

// Tests the correction parts: SubtractAmounts; TotalsDiff and AmountsDiff with their text setters,
// message writers and readers; TotalsDiff's XML reader; and the InvoiceForCorrectionInfo and
// EventContent round trips. kAbsentAmount marks an amount that is not there, and +inf is treated
// the same way. Setters that take text parse with std::stod and keep the old value when it throws.
// ToProto writes amounts as text, some fields with two decimals and some in their shortest form,
// and FromProto reads a zero text back as absent. Presence bitmasks record which optional fields
// were set and decide which of them ToProto writes.
TEST(CorrectionParts, SubtractAmountsLeavesAnAbsentOperandOut) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double a, b, difference;
  } cases[] = {
      {5.0, 1.5, 3.5},
      {5.0, kAbsentAmount, 5.0},
      {kAbsentAmount, 2.0, -2.0},
      {kAbsentAmount, kAbsentAmount, kAbsentAmount},
      {inf, 2.0, -2.0},  // +inf counts as absent
  };
  // An absent operand is left out: absent minus 2 gives -2, and only two absent operands stay
  // absent.
  for (const auto& c : cases) EXPECT_EQ(utils::SubtractAmounts(c.a, c.b), c.difference) << c.a << " - " << c.b;
}

TEST(CorrectionParts, TotalsDiffWritesItsTotalAlwaysAndReadsZeroBackAsAbsent) {
  TotalsDiff diff;
  diff.SetTotal(150.5);
  diff.SetVat("25");
  proto::InvoiceTotalsDiff message;
  diff.ToProto(message);
  // TotalWithVatExcluded was never set, so it stays absent and is not written.
  EXPECT_FALSE(message.has_totalwithvatexcluded());
  // VAT is written with two decimals, while the total uses its shortest form, "150.5", and later
  // "150".
  EXPECT_EQ(message.vat(), "25.00");
  EXPECT_EQ(message.total(), "150.5");
  diff.SetTotal(150.0);
  diff.ToProto(message);
  EXPECT_EQ(message.total(), "150");

  const TotalsDiff fresh;
  EXPECT_TRUE(fresh.IsEmpty());
  proto::InvoiceTotalsDiff empty;
  fresh.ToProto(empty);
  // The total field is written even when it is absent, as "0.00". VAT is not written at all.
  EXPECT_EQ(empty.total(), "0.00");
  EXPECT_FALSE(empty.has_vat());
  TotalsDiff back;
  TotalsDiff::FromProto(empty, back);
  // Reading "0.00" back gives absent, so an empty diff comes back empty.
  EXPECT_EQ(back.Total, kAbsentAmount);
  EXPECT_TRUE(back.IsEmpty());

  TotalsDiff::FromProto(message, back);
  EXPECT_EQ(back.Total, 150.0);
  EXPECT_EQ(back.Vat, 25.0);
  EXPECT_EQ(back.TotalWithVatExcluded, kAbsentAmount);
  EXPECT_FALSE(back.IsEmpty());
}

TEST(CorrectionParts, TotalsDiffTextSettersParseOrKeepTheAmount) {
  TotalsDiff diff;
  diff.SetVat("25.5");
  // stod skips leading spaces and stops at the first character that is not part of a number, so "
  // 12.5abc" gives 12.5.
  diff.SetTotal(" 12.5abc");
  EXPECT_EQ(diff.Vat, 25.5);
  EXPECT_EQ(diff.Total, 12.5);
  try {
    diff.SetVat("ten");
    FAIL() << "no error";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "invalid stod argument");
  }
  // The failed parse left the earlier 25.5 in place.
  EXPECT_EQ(diff.Vat, 25.5);
  EXPECT_THROW(diff.SetTotalWithVatExcluded("1e999"), std::out_of_range);
  // An out-of-range text leaves the field absent as it was, not infinite.
  EXPECT_EQ(diff.TotalWithVatExcluded, kAbsentAmount);
}

TEST(CorrectionParts, AmountsDiffClearsTheNoExciseMarkerAndParsesTexts) {
  AmountsDiff diff;
  EXPECT_TRUE(diff.IsEmpty());
  diff.SetExcise("БЕЗ АКЦИЗА");
  // The no-excise marker is matched regardless of letter case and clears the excise to "", which
  // still counts as empty.
  EXPECT_EQ(diff.GetExcise(), "");
  EXPECT_TRUE(diff.IsEmpty());
  diff.SetExcise(" без акциза");
  // With a leading space the marker is not recognised, so the text is kept as given.
  EXPECT_EQ(diff.GetExcise(), " без акциза");
  EXPECT_FALSE(diff.IsEmpty());
  diff.SetTotal("12.5");
  EXPECT_EQ(diff.GetTotal(), 12.5);
  EXPECT_THROW(diff.SetVat("-"), std::invalid_argument);
  // A failing VAT text leaves the amount absent.
  EXPECT_EQ(diff.GetVat(), kAbsentAmount);

  proto::InvoiceItemAmountsDiff message;
  diff.ToProto(message);
  EXPECT_EQ(message.total(), "12.50");  // two decimals, kept
  EXPECT_FALSE(message.has_vat());
  EXPECT_EQ(message.excise(), " без акциза");
  AmountsDiff back;
  AmountsDiff::FromProto(message, back);
  EXPECT_EQ(back.GetTotal(), 12.5);
  EXPECT_EQ(back.GetVat(), kAbsentAmount);
}

// The totals element of a correction title, read as its reader reads it.
TotalsDiff ReadTotals(const char* xml) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(xml));
  // The root element is passed to FromXml, and the result is dereferenced, so a null return would
  // crash the test. The load result is checked so that a bad literal fails loudly.
  return *TotalsDiff::FromXml(document.first_child(), "UTF-8", 5);
}

TEST(CorrectionParts, TotalsDiffFromXmlTakesTheVatFromTheFirstChild) {
  const auto absent = kAbsentAmount;
  const struct {
    const char* xml;
    // VAT comes from the first child of the totals element: from its СумНДС attribute, or, when it
    // has no attributes, from its first child's text. "-" and "без НДС" read as absent, and " 7,5"
    // gives 7 because stod stops at the comma.
    double totalWithVatExcluded, vat, total;
  } cases[] = {
      {R"(<ВсегоУвел СтТовБезНДСВсего="100" СтТовУчНалВсего="118"><СумНал><СумНДС>18.00</СумНДС></СумНал></ВсегоУвел>)",
       100, 18, 118},
      {R"(<ВсегоУвел СтТовУчНалВсего="118.5"><СумНал СумНДС="-"/></ВсегоУвел>)", absent, absent, 118.5},
      {R"(<ВсегоУм СтТовУчНалВсего="5"><СумНал СумНДС="без НДС"/></ВсегоУм>)", absent, absent, 5},
      {R"(<ВсегоУм СтТовУчНалВсего="5"><СумНал СумНДС=" 7,5"/></ВсегоУм>)", absent, 7, 5},
      {R"(<ВсегоУм СтТовУчНалВсего="5"><СумНал><СумНДС></СумНДС></СумНал></ВсегоУм>)", absent, absent, 5},
      {R"(<ВсегоУм СтТовУчНалВсего="5"><СумНал><БезНДС>без НДС</БезНДС></СумНал></ВсегоУм>)", absent, absent, 5},
      {R"(<ВсегоУм СтТовУчНалВсего=""/>)", absent, absent, absent},
      // Without attributes nothing is read, the VAT included.
      {R"(<ВсегоУм><СумНал><СумНДС>18.00</СумНДС></СумНал></ВсегоУм>)", absent, absent, absent},
      {R"(<ВсегоУм стТовУчНалВсего="5"/>)", absent, absent, absent},
  };
  for (const auto& c : cases) {
    const auto diff = ReadTotals(c.xml);
    EXPECT_EQ(diff.TotalWithVatExcluded, c.totalWithVatExcluded) << c.xml;
    EXPECT_EQ(diff.Vat, c.vat) << c.xml;
    EXPECT_EQ(diff.Total, c.total) << c.xml;
  }
  // A first child without attributes or children gives an empty VAT text.
  EXPECT_THROW(ReadTotals(R"(<ВсегоУм СтТовУчНалВсего="5"><СумНал/></ВсегоУм>)"), std::invalid_argument);
  // A total that is not a number throws instead of reading as absent.
  EXPECT_THROW(ReadTotals(R"(<ВсегоУм СтТовУчНалВсего="x"/>)"), std::invalid_argument);
}

TEST(CorrectionParts, InvoiceForCorrectionInfoGoesToItsMessageAndBack) {
  proto::InvoiceForCorrectionInfo message;
  message.set_invoicedate("05.03.2024");
  message.set_invoicenumber("A-17");
  message.add_invoicerevisions()->set_revisionnumber("2");
  auto* dated = message.add_invoicerevisions();
  dated->set_revisiondate("07.03.2024");
  dated->set_revisionnumber("3");

  part::InvoiceForCorrectionInfo info;
  part::InvoiceForCorrectionInfo::FromProto(message, info);
  // 0x3 covers the date and number bits. The revisions set no bit in the parent.
  EXPECT_EQ(info.presence, 0x3u);
  EXPECT_EQ(info.GetInvoiceDate().ToString(), "05.03.2024");
  EXPECT_EQ(info.GetInvoiceNumber(), "A-17");
  ASSERT_EQ(info.GetInvoiceRevisions().size(), 2u);
  EXPECT_EQ(info.GetInvoiceRevisions()[0]->presence, part::InvoiceRevisionInfo::kRevisionNumber);
  EXPECT_EQ(info.GetInvoiceRevisions()[1]->GetRevisionDate().ToString(), "07.03.2024");

  proto::InvoiceForCorrectionInfo back;
  info.ToProto(back);
  // Comparing the serialized bytes checks that every field, and its presence, comes back the same.
  EXPECT_EQ(back.SerializePartialAsString(), message.SerializePartialAsString());

  // Only set fields are written; a revision date set to nothing still is.
  part::InvoiceForCorrectionInfo fresh;
  // A default DateTime still counts as set, and is written as "01.01.0001".
  fresh.AddInvoiceRevision()->SetRevisionDate(core::utils::DateTime());
  proto::InvoiceForCorrectionInfo written;
  fresh.ToProto(written);
  EXPECT_FALSE(written.has_invoicedate());
  EXPECT_FALSE(written.has_invoicenumber());
  ASSERT_EQ(written.invoicerevisions_size(), 1);
  EXPECT_EQ(written.invoicerevisions(0).revisiondate(), "01.01.0001");
  EXPECT_FALSE(written.invoicerevisions(0).has_revisionnumber());
}

TEST(CorrectionParts, EventContentAndCorrectionBasesGoToTheirMessagesAndBack) {
  proto::EventContent message;
  message.set_costchangeinfo("Цена снижена");
  message.set_transferdocdetails("УПД 12");
  message.set_operationcontent("Изменение стоимости");
  message.set_notificationdate("01.04.2024");
  auto* base = message.add_correctionbases();
  base->set_basedocumentname("Соглашение");
  base->set_basedocumentnumber("7");
  base->set_basedocumentdate("29.03.2024");
  base->set_additionalinfo("к договору 3");
  message.add_correctionbases()->set_basedocumentname("Письмо");

  part::EventContent content;
  part::EventContent::FromProto(message, content);
  // 0xF covers the four top-level fields. The correction bases add no bit.
  EXPECT_EQ(content.presence, 0xFu);
  EXPECT_EQ(content.GetNotificationDate().ToString(), "01.04.2024");
  ASSERT_EQ(content.GetCorrectionBases().size(), 2u);
  const auto& first = *content.GetCorrectionBases()[0];
  EXPECT_EQ(first.presence, 0x7u);  // the additional info has no bit
  EXPECT_EQ(first.GetAdditionalInfo(), "к договору 3");
  EXPECT_EQ(first.GetBaseDocumentDate().ToString(), "29.03.2024");
  // Dates read from the message are marked as UTC.
  EXPECT_EQ(first.GetBaseDocumentDate().kind, core::utils::DateTime::kUtc);
  EXPECT_EQ(content.GetCorrectionBases()[1]->presence, part::CorrectionBase::kBaseDocumentName);

  proto::EventContent back;
  content.ToProto(back);
  EXPECT_EQ(back.SerializePartialAsString(), message.SerializePartialAsString());
}

TEST(CorrectionParts, EventContentWritesItsTransferDetailsAndOperationAlways) {
  part::EventContent content;
  EXPECT_TRUE(content.IsEmpty());
  content.SetNotificationDate(core::utils::DateTime("02.04.2024", 0));
  content.AddCorrectionBase()->SetAdditionalInfo("только текст");
  // IsEmpty looks only at the cost, transfer and operation texts.
  EXPECT_TRUE(content.IsEmpty());  // neither the date nor the bases count

  proto::EventContent message;
  content.ToProto(message);
  EXPECT_FALSE(message.has_costchangeinfo());
  // The transfer details and the operation content are written even though they were never set,
  // and so is the base's document name below.
  EXPECT_TRUE(message.has_transferdocdetails());
  EXPECT_EQ(message.transferdocdetails(), "");
  EXPECT_TRUE(message.has_operationcontent());
  EXPECT_EQ(message.notificationdate(), "02.04.2024");
  ASSERT_EQ(message.correctionbases_size(), 1);
  const auto& base = message.correctionbases(0);
  EXPECT_TRUE(base.has_basedocumentname());
  // A base's number and date are written only when their presence bits are set.
  EXPECT_FALSE(base.has_basedocumentnumber());
  EXPECT_FALSE(base.has_basedocumentdate());
  EXPECT_EQ(base.additionalinfo(), "только текст");

  content.SetTransferDocDetails("");
  // Setting the transfer details to "" still leaves the content empty. Only a non-empty text
  // counts.
  EXPECT_TRUE(content.IsEmpty());
  content.SetCostChangeInfo("x");
  EXPECT_FALSE(content.IsEmpty());
}

}  // namespace
