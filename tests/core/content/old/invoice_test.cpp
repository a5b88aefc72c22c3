// The invoice title: read from hand-made files in every encoding a title may
// come in, and written into the service's invoice message.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/common/address.h"
#include "core/content/common/full_name.h"
#include "core/content/common/official.h"
#include "core/content/common/organization_info.h"
#include "core/content/common/payment_document.h"
#include "core/content/common/signer.h"
#include "core/content/old/invoice.h"
#include "core/content/old/part/invoice_item.h"
#include "core/content/old/part/invoice_totals.h"
#include "core/content/old/shipper_or_consignee.h"
#include "core/content/old/utils/publishing.h"
#include "foundation/babel/babel_exception.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/zn1cutils/encoding.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

namespace content = core::zendra::content;
namespace proto = Zendra::Api::Proto::Invoicing;
using content::old::Invoice;
using content::old::part::OrganizationInfo;
using content::old::utils::kAbsentAmount;

// Opens the file in binary mode so the encodings under test reach the reader byte for byte. A
// missing file records a failure but the test goes on with an empty string.
std::string ReadFile(const std::string& name) {
  std::ifstream in(std::string(ZENDRA_TEST_DATA_DIR) + "/files/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each call parses the given bytes into a new model. FromXml gets the exact size, so embedded zero
// bytes, such as those in UTF-16 input, are kept.
std::shared_ptr<Invoice> Read(const std::string& bytes) { return Invoice::FromXml(bytes.data(), bytes.size()); }

// Builds the service message from a fresh, empty InvoiceInfo, so every field it holds was set by
// ToProto.
proto::InvoiceInfo Message(const Invoice& invoice) {
  proto::InvoiceInfo message;
  invoice.ToProto(message);
  return message;
}

// Seventeen significant digits print every distinct double differently, so two amounts that differ
// in their last bit still compare unequal as text. The absent marker gets a word of its own so it
// cannot pass for a number.
std::string Amount(double value) {
  if (value == kAbsentAmount) return "absent";
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// An absent part prints as "-", and "|" keeps the parts apart, so a moved or missing part changes
// the text.
std::string Name(const content::common::FullName& name) {
  return name.Surname.value_or("-") + "|" + name.FirstName.value_or("-") + "|" + name.Patronymic.value_or("-");
}

// Dereferences Address without a check, so each organization described must carry one.
void Describe(std::ostream& out, const char* role, const OrganizationInfo& o) {
  out << role << ": " << o.IsSoleProprietor << '|' << o.Name << '|' << o.Inn << '|' << o.Kpp << '|' << o.Okopf << '|'
      << o.Okpo << '|' << o.Phone << '|' << o.Fax << '|' << o.BankAccountNumber << '|' << o.BankName << '|'
      << o.BankId << "\n  address: " << o.Address->isForeign << '|' << o.Address->AddressCode << '|'
      << o.Address->FreeAddressText << '|' << o.Address->GetAddressString() << '\n';
}

// Every field of the model as text, so that two reads compare as a whole and
// a difference shows where it is.
std::string Describe(Invoice& invoice) {
  std::ostringstream out;
  // Revision number and date go in with number, date and currency, so a change to any header field
  // shows on the first line.
  out << "number: " << invoice.GetNumber() << " of " << invoice.GetDate().ToString() << ", currency "
      << invoice.GetCurrency() << ", revision " << invoice.GetInvoiceRevisionNumber() << " of "
      << invoice.GetInvoiceRevisionDate().ToString() << '\n';
  // The seller, buyer, shipper and consignee pointers are dereferenced unchecked. The
  // default-invoice test below relies on a fresh Invoice holding all of them.
  Describe(out, "seller", *invoice.GetSeller());
  Describe(out, "buyer", *invoice.GetBuyer());
  Describe(out, "shipper", *invoice.GetShipper()->OrganizationInfo);
  out << "  same as seller: " << invoice.GetShipper()->SameAsSellerOrBuyer << '\n';
  Describe(out, "consignee", *invoice.GetConsignee()->OrganizationInfo);
  const auto& signer = *invoice.GetSigner();
  // The signer's fields are optional and print "-" or false when unset. Official and its FullName
  // are still dereferenced directly.
  out << "signer: " << signer.IsSoleProprietor.value_or(false) << '|' << signer.Inn.value_or("-") << '|'
      << signer.Official->JobTitle.value_or("-") << '|' << Name(*signer.Official->FullName) << '\n';
  for (const auto& document : invoice.GetPaymentDocuments())
    out << "payment: " << document->Number << " of " << document->Date.ToString() << '\n';
  for (const auto& info : invoice.GetStructedAdditionalInfos()) out << "info: " << info->Key << '=' << info->Value << '\n';
  for (const auto& item : invoice.GetItems()) {
    // Item amounts pass through Amount, so an absent VAT and a real zero print differently.
    out << "item: " << item->Product << '|' << item->UnitCode << '|' << item->Quantity << '|' << item->Price << '|'
        << item->Excise << '|' << item->TaxRate << '|' << Amount(item->TotalWithVatExcluded) << '|'
        << Amount(item->Vat) << '|' << Amount(item->Total) << '\n';
    for (const auto& country : item->CountriesOfOrigin) out << "  country: " << country << '\n';
    for (const auto& number : item->CustomsDeclarationNumbers) out << "  declaration: " << number << '\n';
    for (const auto& info : item->StructedAdditionalInfos) out << "  info: " << info->Key << '=' << info->Value << '\n';
  }
  // These are the stored totals read from the file, not the item sums the message carries.
  const auto& totals = *invoice.GetTotals();
  out << "totals: " << Amount(totals.TotalWithVatExcluded) << '|' << Amount(totals.Vat) << '|' << Amount(totals.Total)
      << '\n';
  return out.str();
}

// The UTF-8 source of the encodings below, without a declaration.
const std::string& Source() {
  // The function-local static reads the file once, on first use, and every later case shares the
  // same bytes.
  static const std::string source = ReadFile("invoice_utf8.xml");
  return source;
}

std::string Declared(const std::string& encoding) {
  // Only the declared name changes. The bytes stay UTF-8 until Encoded converts the whole text,
  // declaration included.
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + Source();
}

std::string Encoded(const std::string& text, const char* target) {
  // Converts from UTF-8 to the converter's own name for the target, which may be spelt differently
  // from the name declared in the document.
  return zn1cutils::convert_to_string(text.size(), text.data(), "UTF-8", target);
}

TEST(Invoice, EveryReadableFormOfOneInvoiceGivesTheSameModel) {
  // The reference model comes from the undeclared UTF-8 source. Every case must match it exactly.
  const auto expected = Describe(*Read(Source()));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"declared UTF-8", Declared("UTF-8")},
      {"WINDOWS-1251 in capitals", Encoded(Declared("WINDOWS-1251"), "CP1251")},
      {"cp866", Encoded(Declared("cp866"), "CP866")},
      {"koi8-r", Encoded(Declared("koi8-r"), "KOI8-R")},
      // A name the table of declared encodings lacks reads as UTF-8.
      {"ISO-8859-5 holding UTF-8", Declared("ISO-8859-5")},
      {"UTF-16LE with a byte-order mark", "\xFF\xFE" + Encoded(Declared("UTF-16"), "UTF-16LE")},
      {"UTF-16BE with a byte-order mark", "\xFE\xFF" + Encoded(Declared("UTF-16"), "UTF-16BE")},
      {"file in windows-1251", ReadFile("invoice_cp1251.xml")},
      {"file in UTF-16LE", ReadFile("invoice_utf16le.xml")},
  };
  // Both the model text and the serialized message are compared. The message can differ even when
  // the model matches, because ToProto reformats amounts and drops fields.
  // SerializePartialAsString does not require every required field to be set.
  for (const auto& c : cases) {
    const auto invoice = Read(c.bytes);
    EXPECT_EQ(Describe(*invoice), expected) << c.name;
    EXPECT_EQ(Message(*invoice).SerializePartialAsString(), Message(*Read(Source())).SerializePartialAsString())
        << c.name;
  }
}

// Each case must throw babel::BabelException. Any other exception type escapes the loop and fails
// the test. The expected text is matched as a substring of what().
TEST(Invoice, EncodingsTheReaderCannotUseFailWithTheConverterError) {
  const struct {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"utf-7 has no converter", Declared("utf-7"), "unknown codepage"},
      // Not in the table: the bytes are taken for UTF-8, which they are not.
      {"ISO-8859-5 holding its own bytes", Encoded(Declared("ISO-8859-5"), "ISO-8859-5"), "invalid multibyte"},
      // 0x98 is no character of windows-1251.
      {"a byte windows-1251 lacks", Encoded(Declared("windows-1251"), "CP1251") + "<!--\x98-->", "invalid multibyte"},
  };
  for (const auto& c : cases) {
    try {
      // Reaching the next line means the read accepted bytes it should have refused.
      Read(c.bytes);
      ADD_FAILURE() << c.name;
    } catch (const babel::BabelException& error) {
      // Here "utf-7" names no converter at all, while the other two cases name a known or
      // defaulted encoding whose bytes cannot be decoded.
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << c.name << ": " << error.what();
    }
  }
}

TEST(Invoice, TheWholeInvoiceIsReadAndWrittenFieldByField) {
  // Reads the hand-made windows-1251 file, so every Cyrillic value below has passed through the
  // converter.
  auto invoice = Read(ReadFile("invoice_cp1251.xml"));

  // What the message does not carry.
  EXPECT_EQ(invoice->GetShipper()->OrganizationInfo->Address->FreeAddressText, "г. Москва, ул. Складская, д. 5");
  EXPECT_TRUE(invoice->GetConsignee()->OrganizationInfo->IsSoleProprietor);
  EXPECT_EQ(invoice->GetBuyer()->Address->AddressCode, "4b2a1c3d-0000-0000-0000-000000000001");
  const auto& totals = *invoice->GetTotals();
  // The stored totals are compared as exact doubles. Later in this test the message carries the
  // item sums instead.
  EXPECT_EQ(totals.TotalWithVatExcluded, 2600.5);
  EXPECT_EQ(totals.Vat, 500);
  EXPECT_EQ(totals.Total, 3100.5);

  const auto message = Message(*invoice);
  // v5_02 is set even on an empty invoice, as the default-invoice test below shows.
  EXPECT_EQ(message.invoiceversion(), proto::v5_02);
  EXPECT_EQ(message.date(), "01.02.2026");
  EXPECT_EQ(message.number(), "СФ-42");
  EXPECT_EQ(message.currency(), "643");
  EXPECT_EQ(message.invoicerevisionnumber(), "1");
  EXPECT_EQ(message.invoicerevisiondate(), "05.02.2026");

  // The seller is sent as an organization and never as a box id.
  ASSERT_TRUE(message.seller().has_organization());
  EXPECT_FALSE(message.seller().has_boxid());
  const auto& seller = message.seller().organization();
  EXPECT_EQ(seller.name(), "ООО \"Ёлка\"");
  EXPECT_EQ(seller.inn(), "7701234567");
  EXPECT_EQ(seller.kpp(), "770101001");
  EXPECT_EQ(seller.okpo(), "12345678");
  EXPECT_EQ(seller.phone(), "+7 495 123-45-67");
  EXPECT_EQ(seller.fax(), "+7 495 123-45-68");
  EXPECT_EQ(seller.bankaccountnumber(), "40702810000000000001");
  EXPECT_EQ(seller.bankname(), "ПАО Банк Сибирь");
  EXPECT_EQ(seller.bankid(), "044525000");
  EXPECT_FALSE(seller.issoleproprietor());
  EXPECT_EQ(seller.address().russianaddress().zipcode(), "101000");
  EXPECT_EQ(seller.address().russianaddress().city(), "Москва");
  EXPECT_EQ(seller.address().russianaddress().apartment(), "3");

  const auto& buyer = message.buyer().organization();
  EXPECT_TRUE(buyer.issoleproprietor());
  EXPECT_EQ(buyer.name(), "Эйхман Жанна Чеславовна");
  EXPECT_EQ(buyer.inn(), "770912345678");
  EXPECT_EQ(buyer.address().addresscode(), "4b2a1c3d-0000-0000-0000-000000000001");

  ASSERT_TRUE(message.has_shipper());
  EXPECT_FALSE(message.shipper().has_sameassellerorbuyer());
  EXPECT_EQ(message.shipper().organizationinfo().name(), "ООО Склад & Ко");
  ASSERT_TRUE(message.has_consignee());
  EXPECT_EQ(message.consignee().organizationinfo().name(), "Щукин Фёдор Юрьевич");
  EXPECT_TRUE(message.consignee().organizationinfo().issoleproprietor());
  EXPECT_EQ(message.consignee().organizationinfo().address().foreignaddress().countrycode(), "112");
  EXPECT_EQ(message.consignee().organizationinfo().address().foreignaddress().addresstext(),
            "Минск, пр. Независимости, 10");

  ASSERT_EQ(message.paymentdocuments_size(), 2);
  EXPECT_EQ(message.paymentdocuments(0).number(), "17");
  EXPECT_EQ(message.paymentdocuments(0).date(), "30.01.2026");
  EXPECT_EQ(message.paymentdocuments(1).number(), "18");
  // The second payment document has a number but no date, and the message leaves the date unset
  // instead of sending an empty one.
  EXPECT_FALSE(message.paymentdocuments(1).has_date());

  const auto& signer = message.signer().signerdetails();
  EXPECT_EQ(signer.surname(), "Иванов");
  EXPECT_EQ(signer.firstname(), "Иван");
  EXPECT_EQ(signer.patronymic(), "Иванович");
  EXPECT_EQ(signer.jobtitle(), "Генеральный директор");
  EXPECT_EQ(signer.inn(), "7701234567");

  ASSERT_EQ(message.additionalinfos_size(), 2);
  EXPECT_EQ(message.additionalinfos(1).key(), "договор");
  EXPECT_EQ(message.additionalinfos(1).value(), "Д-2026/1");

  ASSERT_EQ(message.items_size(), 2);
  const auto& paper = message.items(0);
  EXPECT_EQ(paper.product(), "Бумага офисная, пачка");
  EXPECT_EQ(paper.unitcode(), "796");
  EXPECT_EQ(paper.quantity(), "10");
  EXPECT_EQ(paper.price(), "250.00");
  EXPECT_FALSE(paper.has_excise());  // "без акциза"
  EXPECT_EQ(paper.taxrate(), proto::Percent_20);
  // Item amounts are sent with two decimals, so 2500 becomes "2500.00".
  EXPECT_EQ(paper.totalwithvatexcluded(), "2500.00");
  EXPECT_EQ(paper.vat(), "500.00");
  EXPECT_EQ(paper.total(), "3000.00");
  ASSERT_EQ(paper.customsdeclarations_size(), 1);
  EXPECT_EQ(paper.customsdeclarations(0).countrycode(), "156");
  EXPECT_EQ(paper.customsdeclarations(0).declarationnumber(), "10130010/010226/0000001");
  ASSERT_EQ(paper.additionalinfos_size(), 1);
  EXPECT_EQ(paper.additionalinfos(0).key(), "артикул");
  const auto& delivery = message.items(1);
  // The delivery line has no unit code, and the message omits the field instead of sending an
  // empty string.
  EXPECT_FALSE(delivery.has_unitcode());
  // A zero excise stays "0", while the paper's "без акциза" drops the field. Only that wording
  // counts as no excise.
  EXPECT_EQ(delivery.excise(), "0");
  EXPECT_EQ(delivery.taxrate(), proto::NoVat);
  EXPECT_FALSE(delivery.has_vat());

  // The sums of the items, not the stored totals.
  EXPECT_EQ(message.totalwithvatexcluded(), "2600.5");
  // The invoice totals drop trailing zeros, unlike the item amounts. Without VAT, 2600.5 minus the
  // paper's 2500.00 leaves 100.5 from the delivery line. The VAT is the paper's 500 alone, since
  // the delivery has none.
  EXPECT_EQ(message.vat(), "500");
  EXPECT_EQ(message.total(), "3100.5");
  // text14 is left unset here.
  EXPECT_FALSE(message.has_text14());
}

TEST(Invoice, EdgeCasesOfTheFileAreReadAndConverted) {
  auto invoice = Read(ReadFile("invoice_edge_cases.xml"));
  const auto message = Message(*invoice);

  // The second "СвСчФакт" overwrites what it carries and appends its
  // payment documents; its empty date and currency are skipped.
  EXPECT_EQ(message.number(), "2");
  EXPECT_EQ(message.date(), "01.03.2026");
  EXPECT_EQ(message.currency(), "643");
  ASSERT_EQ(message.paymentdocuments_size(), 2);
  EXPECT_EQ(message.paymentdocuments(0).number(), "1");
  EXPECT_EQ(message.paymentdocuments(1).number(), "2");
  EXPECT_FALSE(message.paymentdocuments(1).has_date());

  // "ОнЖе" in the second block marks the shipper read in the first: the
  // flag alone is sent.
  EXPECT_EQ(invoice->GetShipper()->OrganizationInfo->Name, "Склад");
  EXPECT_TRUE(invoice->GetShipper()->SameAsSellerOrBuyer);
  ASSERT_TRUE(message.has_shipper());
  EXPECT_TRUE(message.shipper().sameassellerorbuyer());
  EXPECT_FALSE(message.shipper().has_organizationinfo());
  EXPECT_FALSE(message.has_consignee());
  EXPECT_FALSE(message.has_seller());
  EXPECT_FALSE(message.has_signer());

  // "1234,50" is read as far as the comma.
  ASSERT_EQ(invoice->GetItems().size(), 2u);
  // The stored item total is 1234, yet the message prints it with two decimals as "1234.00".
  EXPECT_EQ(invoice->GetItems()[0]->Total, 1234);
  EXPECT_EQ(message.items(0).total(), "1234.00");
  EXPECT_EQ(message.items(0).vat(), "234.50");
  EXPECT_FALSE(message.items(1).has_vat());
  // 1234 from the first item plus 0.25 from the second gives 1234.25. The stored invoice total
  // does not enter the sum.
  EXPECT_EQ(message.total(), "1234.25");
  EXPECT_EQ(message.totalwithvatexcluded(), "1000");
  // Only the first item has VAT, so the sum is its 234.50, printed as "234.5".
  EXPECT_EQ(message.vat(), "234.5");

  // The second "ВсегоОпл" keeps the first's amount without VAT, and its
  // grandchild other than "СумНДС" makes the VAT absent.
  const auto& totals = *invoice->GetTotals();
  EXPECT_EQ(totals.TotalWithVatExcluded, 1000);
  EXPECT_EQ(totals.Total, 1234.25);
  // The first block's VAT is dropped, although the first block's amount without VAT survived.
  EXPECT_EQ(totals.Vat, kAbsentAmount);
}

TEST(Invoice, CharacterReferencesInASingleByteFileAreDecodedOnce) {
  // A windows-1251 file whose character references must each be decoded exactly one time.
  const auto invoice = Read(ReadFile("invoice_char_refs.xml"));
  EXPECT_EQ(invoice->GetNumber(), "СФ-7");
  // U+20BD is not in windows-1251: only a reference can carry it.
  EXPECT_EQ(invoice->GetSeller()->Name, "ООО «Рубль ₽»");
  // The line break in the address survives in the read value.
  EXPECT_EQ(invoice->GetSeller()->Address->FreeAddressText, "Тверь, ул. Ленина\nд. 1");
  ASSERT_EQ(invoice->GetStructedAdditionalInfos().size(), 1u);
  // The key keeps "&#1041;" as text. A reference produced by decoding is not decoded a second
  // time.
  EXPECT_EQ(invoice->GetStructedAdditionalInfos()[0]->Key, "&#1041;");
  EXPECT_EQ(invoice->GetStructedAdditionalInfos()[0]->Value, "яяя");
}

TEST(Invoice, EntitiesOfADocumentTypeStayLiteral) {
  // Entities declared in a document type are not expanded. They reach the model exactly as
  // written.
  const auto invoice = Read(ReadFile("invoice_doctype.xml"));
  EXPECT_EQ(invoice->GetNumber(), "&seller;");
  EXPECT_EQ(invoice->GetCurrency(), "&currency;");
  EXPECT_EQ(invoice->GetShipper()->OrganizationInfo->Name, "Склад &seller;");
}

TEST(Invoice, BytesThatDoNotParseRaiseTheParseErrorFromBothReaders) {
  // Truncated files, an empty input, non-XML bytes, a declaration without a root, and an
  // unfinished root all fail the parse. The utf-7 case here fails as a parse error, not with the
  // converter error the earlier test expects for a complete utf-7 document.
  const std::string cases[] = {ReadFile("invoice_truncated.xml"),
                               // The parse decides before the converter sees the byte it lacks.
                               ReadFile("invoice_truncated.xml") + "\x98",
                               "",
                               "%PDF-1.7\n\x01\x02",
                               "СвСчФакт",
                               "<?xml version=\"1.0\" encoding=\"windows-1251\"?>",
                               "<?xml version=\"1.0\" encoding=\"utf-7\"?><Файл>"};
  for (const auto& bytes : cases) {
    // Takes any callable, so the static reader and the member reader share one check of error id
    // 724 and its message.
    const auto expectParseError = [&](auto read) {
      try {
        read();
        // Only the size is printed, because some cases are binary.
        ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
      } catch (const core::utils::exception::Exception& error) {
        EXPECT_EQ(error.GetId(), 724);
        EXPECT_EQ(error.message, u"Невозможно распарсить xml из файла");
      }
    };
    expectParseError([&] { Read(bytes); });
    Invoice invoice;
    invoice.Number = "kept";
    // The member reader must throw the same error as FromXml.
    expectParseError([&] { invoice.ReadXml(bytes.data(), bytes.size()); });
    // A failed parse leaves the object's Number untouched, so a read that fails does not half-fill
    // the model.
    EXPECT_EQ(invoice.Number, "kept");
  }
}

TEST(Invoice, WellFormedXmlWithoutTheElementsKeepsTheDefaults) {
  // The reference is the description of a default-constructed Invoice.
  const auto expected = [] {
    Invoice invoice;
    return Describe(invoice);
  }();
  // The cases cover a root with no children, a document with no info block, a root other than
  // "Файл", and "свСчФакт" written in lower case. None of them is taken as the info block, so the
  // number "1" is never read.
  for (const std::string bytes : {"<Файл/>", "<Файл><Документ/></Файл>", "<Документ><СвСчФакт НомерСчФ=\"1\"/></Документ>",
                                  "<Файл><Документ><свСчФакт НомерСчФ=\"1\"/></Документ></Файл>"}) {
    const auto invoice = Read(bytes);
    EXPECT_EQ(Describe(*invoice), expected) << bytes;
    proto::InvoiceInfo versionAlone;
    versionAlone.set_invoiceversion(proto::v5_02);
    // With nothing read, the message carries the format version alone.
    EXPECT_EQ(Message(*invoice).SerializePartialAsString(), versionAlone.SerializePartialAsString()) << bytes;
  }
}

// One element under "СвСчФакт" or "ТаблСчФакт" of a UTF-8 invoice.
std::shared_ptr<Invoice> ReadInfo(const std::string& xml) {
  // Wraps the snippet in the fixed path from "Файл" down to the info element, so each case writes
  // only the part it tests.
  return Read("<Файл><Документ><СвСчФакт>" + xml + "</СвСчФакт></Документ></Файл>");
}
std::shared_ptr<Invoice> ReadTable(const std::string& xml) {
  return Read("<Файл><Документ><ТаблСчФакт>" + xml + "</ТаблСчФакт></Документ></Файл>");
}

TEST(Invoice, ShipperAndConsigneeNames) {
  const struct {
    const char* xml;
    bool soleProprietor;
    const char* name;
  } cases[] = {
      {"<ГрузПолуч><НаимГОП><ФИОИП Фамилия=\"Ким\" Имя=\"Ли\" Отчество=\"Ан\"/></НаимГОП></ГрузПолуч>", true,
       "Ким Ли Ан"},
      {"<ГрузПолуч><НаимГОП><ФИОИП Имя=\"Ли\"/></НаимГОП></ГрузПолуч>", true, "Ли"},
      {"<ГрузПолуч><НаимГОП><ФИОИП Фамилия=\"Ким\" Отчество=\"Ан\" Фамилия=\"Пак\"/></НаимГОП></ГрузПолуч>", true,
       "Пак Ан"},
      // The proprietor's name is appended to the organization's, the surname
      // without a blank.
      {"<ГрузПолуч><НаимГОП><НаимОрг>ИП</НаимОрг><ФИОИП Фамилия=\"Ким\" Имя=\"Ли\"/></НаимГОП></ГрузПолуч>", true,
       "ИПКим Ли"},
      {"<ГрузПолуч><НаимГОП><ФИОИП Имя=\"Ли\"/><НаимОрг>Склад</НаимОрг></НаимГОП></ГрузПолуч>", true, "Склад"},
      {"<ГрузПолуч><НаимГОП><НаимОрг>Склад</НаимОрг></НаимГОП></ГрузПолуч>", false, "Склад"},
  };
  for (const auto& c : cases) {
    const auto invoice = ReadInfo(c.xml);
    const auto& consignee = *invoice->GetConsignee();
    EXPECT_EQ(consignee.OrganizationInfo->IsSoleProprietor, c.soleProprietor) << c.xml;
    EXPECT_EQ(consignee.OrganizationInfo->Name, c.name) << c.xml;
    // None of these blocks has "ОнЖе", so the flag stays false.
    EXPECT_FALSE(consignee.SameAsSellerOrBuyer) << c.xml;
  }
}

TEST(Invoice, TheLastSameAsSellerMarkDecides) {
  const struct {
    const char* xml;
    bool sameAsSeller;
  } cases[] = {
      {"<ГрузОт><ОнЖе>он же</ОнЖе></ГрузОт>", true},
      {"<ГрузОт><ОнЖе>Он же</ОнЖе></ГрузОт>", false},
      {"<ГрузОт><ОнЖе>он же </ОнЖе></ГрузОт>", false},
      {"<ГрузОт><ОнЖе/></ГрузОт>", false},
      {"<ГрузОт><ОнЖе>он же</ОнЖе><ОнЖе>нет</ОнЖе></ГрузОт>", false},
      {"<ГрузОт><ОнЖе>он же</ОнЖе></ГрузОт><ГрузОт/>", false},
  };
  for (const auto& c : cases) {
    const auto invoice = ReadInfo(c.xml);
    EXPECT_EQ(invoice->GetShipper()->SameAsSellerOrBuyer, c.sameAsSeller) << c.xml;
    // The mark never fills in organization data for the shipper.
    EXPECT_TRUE(invoice->GetShipper()->OrganizationInfo->IsEmpty()) << c.xml;
    // An empty shipper without the mark is left out of the message altogether.
    EXPECT_EQ(Message(*invoice).has_shipper(), c.sameAsSeller) << c.xml;
  }
}

TEST(Invoice, StoredTotals) {
  const struct {
    const char* xml;
    double withoutVat, vat, total;
  } cases[] = {
      {"<ВсегоОпл/>", kAbsentAmount, kAbsentAmount, kAbsentAmount},
      {"<ВсегоОпл СтТовУчНалВсего=\"12,50\" СтТовБезНДСВсего=\" 10.5\"/>", 10.5, kAbsentAmount, 12},
      {"<ВсегоОпл СтТовУчНалВсего=\"\"><А><СумНДС>2.5</СумНДС></А></ВсегоОпл>", kAbsentAmount, 2.5, kAbsentAmount},
      {"<ВсегоОпл><А><СумНДС/></А></ВсегоОпл>", kAbsentAmount, kAbsentAmount, kAbsentAmount},
      {"<ВсегоОпл><А><СумНДС>1</СумНДС></А></ВсегоОпл><ВсегоОпл><А/></ВсегоОпл>", kAbsentAmount, 1, kAbsentAmount},
      {"<ВсегоОпл><А><СумНДС>1</СумНДС></А></ВсегоОпл><ВсегоОпл><А>текст</А></ВсегоОпл>", kAbsentAmount,
       kAbsentAmount, kAbsentAmount},
  };
  for (const auto& c : cases) {
    const auto invoice = ReadTable(c.xml);
    const auto& totals = *invoice->GetTotals();
    EXPECT_EQ(totals.TotalWithVatExcluded, c.withoutVat) << c.xml;
    EXPECT_EQ(totals.Vat, c.vat) << c.xml;
    EXPECT_EQ(totals.Total, c.total) << c.xml;
  }
}

// Conversion errors propagate as std::logic_error carrying std::stod's texts. They are not turned
// into the parse error of id 724.
TEST(Invoice, AmountsThatAreNotNumbersFailTheRead) {
  const struct {
    const char* xml;
    const char* error;
  } cases[] = {
      {"<ВсегоОпл СтТовУчНалВсего=\"сто\"/>", "invalid stod argument"},
      {"<ВсегоОпл><А><СумНДС>x</СумНДС></А></ВсегоОпл>", "invalid stod argument"},
      {"<ВсегоОпл СтТовБезНДСВсего=\"1e999\"/>", "stod argument out of range"},
  };
  for (const auto& c : cases) {
    try {
      ReadTable(c.xml);
      ADD_FAILURE() << c.xml;
    } catch (const std::logic_error& error) {
      EXPECT_STREQ(error.what(), c.error) << c.xml;
    }
  }
}

TEST(Invoice, MessageTotalsAreTheSumsOfTheItems) {
  const struct {
    const char* name;
    std::vector<std::vector<double>> items;  // without VAT, VAT, total
    std::vector<const char*> expected;       // fields 11, 12, 13; null when absent
  } cases[] = {
      {"no items", {}, {nullptr, nullptr, nullptr}},
      {"decimals", {{kAbsentAmount, kAbsentAmount, 100.5}, {kAbsentAmount, kAbsentAmount, 0.25}},
       {nullptr, nullptr, "100.75"}},
      {"whole", {{8, 2, 10}, {16, kAbsentAmount, 20}}, {"24", "2", "30"}},
      {"rounded", {{0.004, 0.005, 1.999}}, {"0", "0.01", "2"}},
  };
  for (const auto& c : cases) {
    Invoice invoice;
    // A stored total of 999 that must appear nowhere in the message.
    invoice.GetTotals()->Total = 999;  // stored totals are not sent
    for (const auto& amounts : c.items) {
      auto item = std::make_shared<content::old::part::InvoiceItem>();
      item->Product = "p";
      // The amounts go in through the setters, so absent markers are handled the same way as
      // values read from a file.
      item->SetTotalWithVatExcluded(amounts[0]);
      item->SetVat(amounts[1]);
      item->SetTotal(amounts[2]);
      invoice.GetItems().push_back(item);
    }
    const auto message = Message(invoice);
    // A null expectation means the field must be unset. An empty string would not pass for it.
    const auto check = [&](bool has, const std::string& value, const char* expected, const char* field) {
      if (expected == nullptr)
        EXPECT_FALSE(has) << c.name << ' ' << field;
      else
        EXPECT_EQ(value, expected) << c.name << ' ' << field;
    };
    // A sum is sent only when at least one item has that amount. With no items, all three fields
    // stay unset. In "whole", 8+16 gives 24 and 10+20 gives 30, while the VAT is 2 from the first
    // item alone. In "rounded", 0.004 rounds to "0", 0.005 to "0.01" and 1.999 to "2", with
    // trailing zeros removed.
    check(message.has_totalwithvatexcluded(), message.totalwithvatexcluded(), c.expected[0], "without VAT");
    check(message.has_vat(), message.vat(), c.expected[1], "VAT");
    check(message.has_total(), message.total(), c.expected[2], "total");

    // CalculateTotals returns a separate object. It neither replaces nor changes the stored
    // totals.
    const auto calculated = invoice.CalculateTotals();
    EXPECT_NE(calculated, invoice.GetTotals());
    EXPECT_EQ(invoice.GetTotals()->Total, 999) << c.name;
  }
}

}  // namespace
