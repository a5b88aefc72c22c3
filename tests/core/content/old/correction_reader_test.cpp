// Invoice corrections read from their XML (hand-made files and small
// documents) and converted to the service's message.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/content/old/invoice_correction.h"
#include "core/content/old/part/invoice_correction_item_reader.h"
#include "foundation/core/utils/exception/exception.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

namespace proto = Zendra::Api::Proto::Invoicing;
using namespace core::zendra::content::old;
using part::InvoiceCorrectionItem;
using utils::kAbsentAmount;

// Alias for the library's marker of an amount the reader did not find, so the expectations below
// read shortly.
constexpr double absent = kAbsentAmount;

// Reads the whole file in binary mode, so a file declared in windows-1251 reaches the reader byte
// for byte. A missing file is a non-fatal failure naming it; the function still returns, with an
// empty string, which Read then rejects with the parse error.
std::string ReadFile(const std::string& name) {
  std::ifstream file(std::string(ZENDRA_TEST_DATA_DIR) + "/files/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return {std::istreambuf_iterator<char>(file), {}};
}

// Hands over pointer and size rather than a C string, so the bytes need no terminator and an empty
// or cut input can be passed as it is.
std::shared_ptr<InvoiceCorrection> Read(const std::string& bytes) {
  return InvoiceCorrection::FromXml(bytes.data(), bytes.size());
}

// Flattens the infos to (Key, Value) pairs in stored order, so a whole list can be checked with
// one EXPECT_EQ.
std::vector<std::pair<std::string, std::string>> Infos(
    const std::vector<std::shared_ptr<part::StructedAdditionalInfo>>& infos) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& info : infos) pairs.emplace_back(info->Key, info->Value);
  return pairs;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Reads the header, both original invoices, the parties, two goods lines and the document totals
// of one hand-made file.
TEST(CorrectionReader, ReadsTwoCorrectedInvoicesItemsAndTotals) {
  const auto correction = Read(ReadFile("correction_two_invoices.xml"));
  EXPECT_EQ(correction->GetInvoiceCorrectionNumber(), "К-15");
  EXPECT_EQ(correction->GetInvoiceCorrectionDate().ToString(), "20.03.2024");
  EXPECT_EQ(correction->GetInvoiceCorrectionRevisionNumber(), "2");
  EXPECT_EQ(correction->GetInvoiceCorrectionRevisionDate().ToString(), "22.03.2024");
  EXPECT_EQ(correction->GetCurrency(), "643");

  // "СчФ" is ignored whole when "СвКСчФ" names the invoice itself.
  const auto& originals = correction->GetOriginalInvoices();
  // The originals keep the order in which the file lists them.
  ASSERT_EQ(originals.size(), 2u);
  EXPECT_EQ(originals[0]->Number, "101");
  EXPECT_EQ(originals[0]->Date.ToString(), "01.03.2024");
  EXPECT_EQ(originals[0]->InvoiceRevisionNumber, "1");
  EXPECT_EQ(originals[0]->InvoiceRevisionDate.ToString(), "05.03.2024");
  EXPECT_EQ(originals[1]->Number, "102");
  // A revision date that is not in the file is checked with IsEmpty, not against a formatted
  // string.
  EXPECT_TRUE(originals[1]->InvoiceRevisionDate.IsEmpty());

  EXPECT_EQ(correction->GetSeller()->Name, "ООО \"Ромашка\"");
  EXPECT_EQ(correction->GetSeller()->Okpo, "12345678");
  EXPECT_TRUE(correction->GetBuyer()->IsSoleProprietor);
  EXPECT_EQ(correction->GetBuyer()->Inn, "770312345678");
  // The info given as an attribute comes first under the key "0", then the element forms in
  // document order; an info with no value is kept with an empty one.
  EXPECT_EQ(Infos(correction->GetStructedAdditionalInfos()),
            (Pairs{{"0", "по договору 5"}, {"Склад", "3"}, {"Рейс", ""}}));

  const auto& items = correction->GetItems();
  ASSERT_EQ(items.size(), 2u);
  const auto& paper = *items[0];
  EXPECT_EQ(paper.GetProduct(), "Бумага офисная");
  // Each line holds its values before and after the correction as two separate objects; quantities
  // stay text, just as written in the file.
  EXPECT_EQ(paper.OriginalValues->Quantity, "10");
  EXPECT_EQ(paper.CorrectedValues->Quantity, "8");
  EXPECT_EQ(paper.OriginalValues->TaxRate, 4);
  EXPECT_EQ(paper.OriginalValues->Excise, "");  // the marker of no excise
  EXPECT_EQ(paper.CorrectedValues->Excise, "12.50");
  EXPECT_EQ(paper.OriginalValues->Vat, "200.00");
  EXPECT_EQ(paper.AmountsInc->Excise, "12.50");
  // The differences are numbers, while the before and after values are text, so these compare with
  // doubles.
  EXPECT_EQ(paper.AmountsDec->TotalWithVatExcluded, 200);
  EXPECT_EQ(paper.AmountsDec->Vat, 40);
  EXPECT_EQ(paper.AmountsDec->Total, 240);
  // A difference the file does not give is the absent marker, not 0.
  EXPECT_EQ(paper.AmountsInc->Total, absent);
  EXPECT_EQ(Infos(paper.StructedAdditionalInfos), (Pairs{{"0", "партия 1"}, {"Код", "A1"}, {"Сорт", "высший"}}));
  const auto& delivery = *items[1];
  EXPECT_EQ(delivery.OriginalValues->TaxRate, 5);   // 10/110
  EXPECT_EQ(delivery.CorrectedValues->TaxRate, 0);  // 20/120 is not parsed
  EXPECT_EQ(delivery.OriginalValues->Vat, "");      // a child other than "СумНДС"
  EXPECT_EQ(delivery.AmountsInc->Vat, 120);
  EXPECT_EQ(delivery.AmountsDec->Vat, absent);  // an empty "СумУм"
  EXPECT_EQ(delivery.AmountsInc->Total, 220);
  EXPECT_EQ(delivery.AmountsDec->Total, absent);

  // The document totals are the ones written in the file; the test at the end of this group shows
  // they are not summed again on reading.
  EXPECT_EQ(correction->GetTotalsInc()->TotalWithVatExcluded, 100);
  EXPECT_EQ(correction->GetTotalsInc()->Vat, 120);
  EXPECT_EQ(correction->GetTotalsDec()->Total, 240);
  EXPECT_EQ(correction->GetSigner()->Official->JobTitle, "Генеральный директор");
}

// Builds the service message from the same parsed correction.
TEST(CorrectionReader, TheMessageCarriesTheFirstInvoiceAndEveryPart) {
  const auto correction = Read(ReadFile("correction_two_invoices.xml"));
  proto::InvoiceCorrectionInfo message;
  correction->ToProto(message);
  // The version is written even when nothing else is; the defaults test below relies on it.
  EXPECT_EQ(message.invoiceversion(), proto::v5_02);
  // Only the first original invoice fills the message's original-invoice fields; the second, 102,
  // appears nowhere here.
  EXPECT_EQ(message.originalinvoicedate(), "01.03.2024");
  EXPECT_EQ(message.originalinvoicenumber(), "101");
  EXPECT_EQ(message.originalinvoicerevisiondate(), "05.03.2024");
  EXPECT_EQ(message.originalinvoicerevisionnumber(), "1");
  EXPECT_EQ(message.invoicecorrectiondate(), "20.03.2024");
  EXPECT_EQ(message.invoicecorrectionnumber(), "К-15");
  EXPECT_EQ(message.invoicecorrectionrevisiondate(), "22.03.2024");
  EXPECT_EQ(message.invoicecorrectionrevisionnumber(), "2");
  // The reader sets no box id for the parties.
  EXPECT_FALSE(message.seller().has_boxid());
  EXPECT_EQ(message.seller().organization().name(), "ООО \"Ромашка\"");
  EXPECT_EQ(message.seller().organization().kpp(), "770101001");
  EXPECT_EQ(message.seller().organization().address().russianaddress().city(), "Москва");
  EXPECT_EQ(message.buyer().organization().name(), "Петров Пётр Петрович");
  EXPECT_TRUE(message.buyer().organization().issoleproprietor());
  EXPECT_EQ(message.signer().signerdetails().surname(), "Иванов");
  EXPECT_EQ(message.signer().signerdetails().inn(), "7701234567");
  EXPECT_EQ(message.currency(), "643");
  // A field the reader does not fill is left unset in the message, not written empty.
  EXPECT_FALSE(message.has_text16());
  ASSERT_EQ(message.additionalinfos_size(), 3);
  EXPECT_EQ(message.additionalinfos(0).key(), "0");
  // The third info had an empty value in the model, and its value is left unset rather than set to
  // "".
  EXPECT_FALSE(message.additionalinfos(2).has_value());

  ASSERT_EQ(message.items_size(), 2);
  const auto& paper = message.items(0);
  EXPECT_EQ(paper.product(), "Бумага офисная");
  EXPECT_EQ(paper.additionalinfos_size(), 3);
  EXPECT_EQ(paper.originalvalues().unitcode(), "796");
  EXPECT_EQ(paper.originalvalues().price(), "100.00");
  EXPECT_EQ(paper.originalvalues().taxrate(), proto::Percent_20);
  EXPECT_EQ(paper.originalvalues().totalwithvatexcluded(), "1000.00");
  EXPECT_EQ(paper.originalvalues().total(), "1200.00");
  // The empty excise read from the marker is not written at all.
  EXPECT_FALSE(paper.originalvalues().has_excise());
  EXPECT_EQ(paper.correctedvalues().excise(), "12.50");
  EXPECT_EQ(paper.correctedvalues().vat(), "160.00");
  EXPECT_EQ(paper.amountsinc().excise(), "12.50");
  // An absent difference is left out of the message.
  EXPECT_FALSE(paper.amountsinc().has_total());
  // Line differences come out with two decimals (200 becomes "200.00"), while the document totals
  // below are written without them (220 becomes "220").
  EXPECT_EQ(paper.amountsdec().totalwithvatexcluded(), "200.00");
  EXPECT_EQ(paper.amountsdec().vat(), "40.00");
  EXPECT_EQ(paper.amountsdec().total(), "240.00");
  EXPECT_FALSE(paper.has_text6());
  EXPECT_FALSE(message.items(1).originalvalues().has_vat());
  // The rate code 0 that the reader gave for "20/120" becomes NoVat in the message.
  EXPECT_EQ(message.items(1).correctedvalues().taxrate(), proto::NoVat);

  EXPECT_EQ(message.totalsinc().totalwithvatexcluded(), "100.00");
  EXPECT_EQ(message.totalsinc().vat(), "120.00");
  EXPECT_EQ(message.totalsinc().total(), "220");
  EXPECT_EQ(message.totalsdec().total(), "240");
}

// Covers a header that lacks the invoice number, so the invoice is taken from its other forms, and
// a line with no content at all.
TEST(CorrectionReader, TakesTheInvoiceFromItsOwnElementAndAttributeForms) {
  // windows-1251, "СвКСчФ" without an invoice number.
  const auto correction = Read(ReadFile("correction_invoice_fallback.xml"));
  // Exactly one original invoice is built from those forms.
  ASSERT_EQ(correction->GetOriginalInvoices().size(), 1u);
  const auto& original = *correction->GetOriginalInvoices().front();
  EXPECT_EQ(original.Number, "55");  // the second "СчФ" comes too late
  EXPECT_EQ(original.Date.ToString(), "10.04.2024");
  // No revision number anywhere gives an empty text, while the revision date was found.
  EXPECT_EQ(original.InvoiceRevisionNumber, "");
  EXPECT_EQ(original.InvoiceRevisionDate.ToString(), "11.04.2024");
  EXPECT_EQ(correction->GetInvoiceCorrectionNumber(), "7");
  // An info is kept even when its value is empty.
  EXPECT_EQ(Infos(correction->GetStructedAdditionalInfos()), (Pairs{{"0", ""}}));

  ASSERT_EQ(correction->GetItems().size(), 2u);
  const auto& juice = *correction->GetItems()[0];
  EXPECT_EQ(juice.GetProduct(), "Сок");
  EXPECT_EQ(juice.OriginalValues->UnitCode, "");
  EXPECT_EQ(juice.OriginalValues->TaxRate, 0);  // "18 %"
  EXPECT_EQ(juice.CorrectedValues->TaxRate, 2);
  EXPECT_EQ(juice.OriginalValues->Excise, "5.00");
  EXPECT_EQ(juice.CorrectedValues->Excise, "");  // a first attribute of another name
  EXPECT_EQ(juice.AmountsDec->Excise, "5.00");
  EXPECT_EQ(juice.OriginalValues->Vat, "");  // "без НДС"
  EXPECT_EQ(juice.CorrectedValues->Vat, "6.00");
  EXPECT_EQ(juice.AmountsInc->Vat, 6);
  EXPECT_EQ(juice.AmountsInc->TotalWithVatExcluded, 10);
  // The second line has nothing in it: its product is empty and its increase is empty as a whole.
  const auto& empty = *correction->GetItems()[1];
  EXPECT_EQ(empty.GetProduct(), "");
  EXPECT_TRUE(empty.AmountsInc->IsEmpty());

  EXPECT_EQ(correction->GetTotalsInc()->Vat, 6);
  // A total of 0 read from the file stays 0, distinct from the absent Vat beside it; in the
  // message 0 is written as "0" and the absent one is left out.
  EXPECT_EQ(correction->GetTotalsDec()->Total, 0);
  EXPECT_EQ(correction->GetTotalsDec()->Vat, absent);
  EXPECT_EQ(*correction->GetSigner()->IsSoleProprietor, true);

  proto::InvoiceCorrectionInfo message;
  correction->ToProto(message);
  EXPECT_EQ(message.originalinvoicenumber(), "55");
  EXPECT_FALSE(message.has_originalinvoicerevisionnumber());
  // Without seller and buyer in the file the message gets neither sub-message.
  EXPECT_FALSE(message.has_seller());
  EXPECT_FALSE(message.has_buyer());
  EXPECT_EQ(message.signer().signerdetails().soleproprietorregistrationcertificate(), "304770000012345");
  EXPECT_EQ(message.totalsinc().vat(), "6.00");
  EXPECT_EQ(message.totalsdec().total(), "0");
  EXPECT_FALSE(message.totalsdec().has_vat());
  EXPECT_EQ(message.items(0).amountsinc().totalwithvatexcluded(), "10.00");
  // Differences are written as a sub-message even for the empty line.
  EXPECT_TRUE(message.items(1).has_amountsdec());
}

// Two halves: input that does not parse throws, and well-formed XML without the expected elements
// gives a default correction.
TEST(CorrectionReader, BytesThatDoNotParseFailAndUnexpectedXmlGivesTheDefaults) {
  const auto file = ReadFile("correction_two_invoices.xml");
  // A truncated file, an empty string and plain text must each throw the library exception; a read
  // that returns is recorded by ADD_FAILURE and the loop goes on.
  for (const auto& bytes : {file.substr(0, file.size() / 2), std::string(), std::string("not xml")}) {
    try {
      Read(bytes);
      ADD_FAILURE() << "no error";
    } catch (const core::utils::exception::Exception& error) {
      EXPECT_EQ(error.GetId(), 724);  // E_ZENDRA_OBJECT_SCHEME_PARSE_XML
    }
  }
  // Well-formed, but "СвКСчФ" sits outside "Документ" and no "ТаблКСчФ" is present, so nothing is
  // taken and no error is raised.
  const std::string other = "<Файл><Документ><СвСчФакт НомерСчФ=\"1\"/></Документ><СвКСчФ НомерКСчФ=\"2\"/></Файл>";
  const auto correction = Read(other);
  EXPECT_EQ(correction->GetInvoiceCorrectionNumber(), "");
  EXPECT_TRUE(correction->GetOriginalInvoices().empty());
  EXPECT_TRUE(correction->GetTotalsInc()->IsEmpty());
  proto::InvoiceCorrectionInfo message;
  correction->ToProto(message);
  // The serialized bytes must equal those of a message with only the version set, which proves no
  // other field was set, not even to an empty value.
  EXPECT_EQ(message.SerializePartialAsString(), [] {
    proto::InvoiceCorrectionInfo version;
    version.set_invoiceversion(proto::v5_02);
    return version.SerializePartialAsString();
  }());

  // A number that does not parse ends the read with its error.
  EXPECT_THROW(Read("<Файл><Документ><ТаблКСчФ><СведТов><СумНалРазн><СумУвел>x</СумУвел></СумНалРазн>"
                    "</СведТов></ТаблКСчФ></Документ></Файл>"),
               std::invalid_argument);
}

// Lines built by the reader have no subscriber, so editing them leaves the differences and totals
// as they were read.
TEST(CorrectionReader, LinesReadFromTheFileAreConnectedToNothing) {
  const auto correction = Read(ReadFile("correction_two_invoices.xml"));
  auto& paper = *correction->GetItems()[0];
  // Only the text changes: AmountsInc and AmountsDec below keep their read values.
  paper.CorrectedValues->SetTotal("2000");
  paper.CorrectedValues->SetVat("abc");  // no subscriber to fail either
  EXPECT_EQ(paper.CorrectedValues->Total, "2000");
  EXPECT_EQ(paper.AmountsInc->Total, absent);
  EXPECT_EQ(paper.AmountsDec->Total, 240);
  EXPECT_EQ(correction->GetTotalsDec()->Total, 240);
  EXPECT_EQ(correction->GetTotalsInc()->Total, 220);

  // A line added afterwards is connected, and its change sums every line.
  const auto added = correction->AddItem();
  added->CorrectedValues->SetTotal("5");
  EXPECT_EQ(correction->GetTotalsInc()->Total, 225);
  EXPECT_EQ(correction->GetTotalsDec()->Total, 240);
}

// One "СведТов" read by the line reader.
std::shared_ptr<InvoiceCorrectionItem> ReadItem(const std::string& xml) {
  // Parses one lone "СведТов" and hands its root element straight to the line reader with the
  // literal arguments shown.
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(xml.c_str())) << xml;
  return core::zendra::content::ReadInvoiceCorrectionItem(document.first_child(), "UTF-8", 5);
}

TEST(CorrectionReader, ItemReaderTakesRatesVatAndExciseInBothForms) {
  // Both rates in the attribute form.
  auto item = ReadItem(R"(<СведТов НалСтДо="18%" НалСтПосле="20%"/>)");
  EXPECT_EQ(item->OriginalValues->TaxRate, 3);
  EXPECT_EQ(item->CorrectedValues->TaxRate, 4);
  // Rate elements after the attributes override them; an empty rate value gives code 0.
  item = ReadItem(R"(<СведТов НалСтДо="18%"><НалСтДо НалСтВел="10/110"/><НалСтПосле НалСтВел=""/></СведТов>)");
  EXPECT_EQ(item->OriginalValues->TaxRate, 5);
  EXPECT_EQ(item->CorrectedValues->TaxRate, 0);

  // Only the "СумНДС" child's text or the "СумНДС" attribute counts; "без НДС" and "-" are stored
  // as empty, and the element's own text is ignored.
  const struct {
    const char* element;
    const char* vat;
  } vats[] = {
      {"<СумНалДо><СумНДС>180.00</СумНДС></СумНалДо>", "180.00"},
      {"<СумНалДо><БезНДС>без НДС</БезНДС></СумНалДо>", ""},
      {"<СумНалДо СумНДС=\"без НДС\"/>", ""},
      {"<СумНалДо СумНДС=\"-\"/>", ""},
      {"<СумНалДо СумНДС=\"18\"><СумНДС>17</СумНДС></СумНалДо>", "18"},  // the attribute comes second
      {"<СумНалДо>18</СумНалДо>", ""},
  };
  for (const auto& c : vats) {
    EXPECT_EQ(ReadItem(std::string("<СведТов>") + c.element + "</СведТов>")->OriginalValues->Vat, c.vat) << c.element;
  }
  // The excise sum counts only from a "СумАкциз" child or from "СумАкциз" as the first attribute;
  // with "Сумма" first the later "СумАкциз" is not read, and the element's own text is ignored.
  const struct {
    const char* element;
    const char* excise;
  } excises[] = {
      {"<АкцизДо><БезАкциз>без акциза</БезАкциз></АкцизДо>", ""},
      {"<АкцизДо><СумАкциз>3.10</СумАкциз></АкцизДо>", "3.10"},
      {"<АкцизДо СумАкциз=\"4\"/>", "4"},
      {"<АкцизДо Сумма=\"4\" СумАкциз=\"5\"/>", ""},
      {"<АкцизДо>6</АкцизДо>", ""},
  };
  for (const auto& c : excises) {
    EXPECT_EQ(ReadItem(std::string("<СведТов>") + c.element + "</СведТов>")->OriginalValues->Excise, c.excise)
        << c.element;
  }
}

// One line mixing repeated elements: the infos keep the attribute form first and then the elements
// in document order, and a repeated difference element is read again.
TEST(CorrectionReader, ItemReaderKeepsDifferencesAndInfosInOrder) {
  const auto item = ReadItem(
      R"(<СведТов ИнфПолСтр="а" НаимТов="">)"
      R"(<ИнфПолСтр Идентиф="б" Значен="1"/><СтТовУчНал СтоимУвел="100" СтоимУм=""/>)"
      R"(<АкцизРазн><СумУм></СумУм></АкцизРазн><ИнфПолСтр Идентиф="в"/><СтТовУчНал СтоимУвел="101"/></СведТов>)");
  // An info element without "Значен" gets an empty value.
  EXPECT_EQ(Infos(item->StructedAdditionalInfos), (Pairs{{"0", "а"}, {"б", "1"}, {"в", ""}}));
  EXPECT_EQ(item->AmountsInc->Total, 101);  // a later occurrence wins
  // An empty "СтоимУм" leaves the decrease absent instead of failing to parse.
  EXPECT_EQ(item->AmountsDec->Total, absent);
  // An empty "СумУм" gives an empty excise difference.
  EXPECT_EQ(item->AmountsDec->Excise, "");
  // Text that is not a number in a difference attribute fails with std::invalid_argument.
  EXPECT_THROW(ReadItem("<СведТов><СтТовБезНДС СтоимУм=\"x\"/></СведТов>"), std::invalid_argument);
}

}  // namespace
