// Torg-12 titles read from their XML, and the seller title sent as the
// service's message with its decimal texts.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <stdexcept>
#include <string>

#include "core/content/common/address.h"
#include "core/content/old/torg12_buyer_title.h"
#include "core/content/old/torg12_seller_title.h"
#include "title_files.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

using core::utils::DateTime;
using core::zendra::content::old::Torg12BuyerTitle;
using core::zendra::content::old::Torg12SellerTitle;
using core::zendra::content::old::part::TorgItem;
using Zendra::Api::Proto::Invoicing::Torg12SellerTitleInfo;

// Lets each test pass a std::string; FromXml gets its data pointer and byte count.
std::unique_ptr<Torg12SellerTitle> Seller(const std::string& bytes) {
  return Torg12SellerTitle::FromXml(bytes.data(), bytes.size());
}

// Reads the sample file and pins down what the reader keeps: parties, signers, grounds, both lines
// and both summaries, compared field by field.
TEST(Torg12SellerTitle, ReadsTheFileWithTrimmedAttributeGroups) {
  const auto title = Seller(title_files::Read("torg12_seller.xml"));
  EXPECT_EQ(title->Number, "77");
  EXPECT_EQ(title->Date.ToString(), "05.02.2024");
  EXPECT_EQ(title->WaybillNumber, "12");  // blanks and a tab trimmed
  EXPECT_EQ(title->WaybillDate.ToString(), "05.02.2024");
  EXPECT_EQ(title->OperationCode, " 01 ");  // an element text is not trimmed
  EXPECT_EQ(title->AttachmentSheetsQuantity, 3);
  EXPECT_EQ(title->SupplyDate.ToString(), "06.02.2024");
  EXPECT_TRUE(title->AdditionalInfo.empty());
  EXPECT_EQ(title->Shipper->Name, "ООО \"Склад\"");
  EXPECT_EQ(title->Shipper->Okpo, "11111111");
  EXPECT_EQ(title->Shipper->Department, "Склад № 2");
  EXPECT_EQ(title->Shipper->Okdp, "51.47");
  EXPECT_EQ(title->Consignee->Name, "ООО \"Магазин\"");
  EXPECT_EQ(title->Seller->Inn, "7702000001");
  EXPECT_TRUE(title->Buyer->IsSoleProprietor);
  EXPECT_EQ(title->Grounds->Name, "Договор поставки");
  EXPECT_EQ(title->Grounds->Date.ToString(), "10.01.2024");
  EXPECT_EQ(*title->SupplyAllowedBy->JobTitle, "Директор");
  EXPECT_EQ(*title->SupplyPerformedBy->FullName->Surname, "Сидоров");
  EXPECT_EQ(*title->ChiefAccountant->FullName->Surname, "Смирнова");
  EXPECT_EQ(*title->Signer->Inn, "7702000001");

  // ASSERT stops the test here if the line count is wrong, so the indexed reads below never run
  // past the end.
  ASSERT_EQ(title->Items.size(), 2u);
  const TorgItem& first = *title->Items[0];
  EXPECT_EQ(first.GetProduct(), "Гвозди");
  EXPECT_EQ(first.GetFeature(), "оцинкованные");
  EXPECT_EQ(first.GetSort(), "1");
  EXPECT_EQ(first.GetArticle(), "G-100");
  EXPECT_EQ(first.GetProductCode(), "0001");
  EXPECT_EQ(first.GetUnitName(), "кг");
  EXPECT_EQ(first.GetUnitCode(), "166");
  EXPECT_EQ(first.GetParcelType(), "ящик");
  EXPECT_EQ(first.GetParcelCapacity(), 2);  // "2.7"
  EXPECT_EQ(first.GetParcelsQuantity(), 3);
  EXPECT_EQ(first.GetGrossQuantity(), 10.5);
  EXPECT_EQ(first.GetQuantity(), 10);
  EXPECT_EQ(first.GetPrice(), 12);  // "12,5": the parse stops at the comma
  EXPECT_EQ(first.GetTaxRate(), "");  // "БЕЗ НДС"
  EXPECT_EQ(first.GetAdditionalInfo(), "партия 5");
  EXPECT_EQ(title->Items[1]->GetTaxRate(), "20%");
  EXPECT_EQ(title->Items[1]->GetParcelType(), "");

  // Totals and Commons are separate summaries, and both are compared exactly, so 133.33 and 6.67
  // must read as the same doubles as these literals; 133.33 + 6.67 gives the 140 total.
  const auto& totals = *title->Totals;
  EXPECT_EQ(totals.GetTotalWithVatExcluded(), 133.33);
  EXPECT_EQ(totals.GetVat(), 6.67);
  EXPECT_EQ(totals.GetTotal(), 140);
  EXPECT_EQ(totals.GetGrossQuantity(), 15);
  EXPECT_EQ(totals.GetQuantity(), 14);
  EXPECT_EQ(totals.GetParcelsQuantity(), 5);
  const auto& commons = *title->Commons;
  EXPECT_EQ(commons.GetTotalParcelsQuantity(), 5);
  EXPECT_EQ(commons.GetTotalParcelsQuantityInWords(), "пять");
  EXPECT_EQ(commons.GetTotalQuantityInWords(), "четырнадцать");
  EXPECT_EQ(commons.GetTotalGrossQuantityInWords(), "");  // only blanks: ignored
  EXPECT_EQ(commons.GetTotalSum(), 140);  // "140,56"
  EXPECT_EQ(commons.GetTotalSumInWords(), "сто сорок рублей");
}

// The totals come ahead of the table in this file, so the line amounts published while the table
// is read are added onto the values already read rather than replacing them.
TEST(Torg12SellerTitle, TotalsBeforeTheItemsAreAddedTo) {
  const auto title = Seller(title_files::Read("torg12_seller_totals_first.xml"));
  ASSERT_EQ(title->Items.size(), 1u);
  EXPECT_EQ(title->Totals->GetTotal(), 1060);
  EXPECT_EQ(title->Totals->GetVat(), 210);
  EXPECT_EQ(title->Totals->GetQuantity(), 105);
  EXPECT_EQ(title->Totals->GetGrossQuantity(), 6);
  EXPECT_EQ(title->Totals->GetParcelsQuantity(), 11);
  EXPECT_EQ(title->Commons->GetTotalParcelsQuantity(), 11);
  EXPECT_EQ(title->Commons->GetTotalQuantity(), 105);
  EXPECT_EQ(title->Commons->GetTotalGrossQuantity(), 116);
  EXPECT_EQ(title->Commons->GetTotalSum(), 1000);  // written after the items
  // The OKDP without a department empties the department.
  EXPECT_EQ(title->Shipper->Okdp, "51.47");
  EXPECT_EQ(title->Shipper->Department, "");
}

// ToProto writes numbers as decimal text, and the has_ checks show which fields it leaves unset
// instead of sending them empty.
TEST(Torg12SellerTitle, SendsTheFileFieldByField) {
  const auto message = Seller(title_files::Read("torg12_seller.xml"))->ToProto();
  const auto& m = *message;
  EXPECT_EQ(m.documentdate(), "05.02.2024");
  EXPECT_EQ(m.documentnumber(), "77");
  EXPECT_FALSE(m.has_sellerparticipant());
  EXPECT_FALSE(m.has_buyerparticipant());
  EXPECT_EQ(m.shipper().name(), "ООО \"Склад\"");
  EXPECT_EQ(m.shipper().department(), "Склад № 2");
  EXPECT_EQ(m.shipper().okdp(), "51.47");
  EXPECT_EQ(m.consignee().inn(), "7703000002");
  EXPECT_EQ(m.seller().kpp(), "770201001");
  EXPECT_EQ(m.buyer().name(), "Кузнецов Олег");
  EXPECT_TRUE(m.buyer().issoleproprietor());
  EXPECT_EQ(m.grounds().name(), "Договор поставки");
  EXPECT_EQ(m.grounds().number(), "42");
  EXPECT_EQ(m.grounds().date(), "10.01.2024");
  EXPECT_FALSE(m.grounds().has_info());
  EXPECT_EQ(m.waybilldate(), "05.02.2024");
  EXPECT_EQ(m.waybillnumber(), "12");
  EXPECT_EQ(m.operationcode(), " 01 ");
  EXPECT_EQ(m.supplydate(), "06.02.2024");
  EXPECT_EQ(m.supplyallowedby().jobtitle(), "Директор");
  EXPECT_EQ(m.supplyperformedby().surname(), "Сидоров");
  EXPECT_EQ(m.chiefaccountant().firstname(), "Анна");
  EXPECT_EQ(m.signer().signerdetails().surname(), "Петров");
  // The empty additional info read from the file is left unset rather than sent as an empty
  // string.
  EXPECT_FALSE(m.has_additionalinfo());
  // The integer count is sent as its decimal text.
  EXPECT_EQ(m.attachmentsheetsquantity(), "3");

  EXPECT_EQ(m.parcelsquantity(), "5");
  EXPECT_EQ(m.quantity(), "14");
  EXPECT_EQ(m.total(), "140");
  EXPECT_EQ(m.totalwithvatexcluded(), "133.33");
  EXPECT_EQ(m.vat(), "6.67");
  EXPECT_EQ(m.totalgrossquantity(), "15");
  EXPECT_EQ(m.totalquantity(), "14");
  EXPECT_EQ(m.totalparcelsquantityinwords(), "пять");
  // The gross quantity in words was read as empty, so the field is left out.
  EXPECT_FALSE(m.has_totalgrossquantityinwords());
  EXPECT_EQ(m.totalquantityinwords(), "четырнадцать");
  EXPECT_EQ(m.totalsuminwords(), "сто сорок рублей");

  ASSERT_EQ(m.items_size(), 2);
  const auto& first = m.items(0);
  EXPECT_EQ(first.product(), "Гвозди");
  EXPECT_EQ(first.feature(), "оцинкованные");
  EXPECT_EQ(first.sort(), "1");
  EXPECT_EQ(first.article(), "G-100");
  EXPECT_EQ(first.productcode(), "0001");
  EXPECT_EQ(first.unitcode(), "166");
  EXPECT_EQ(first.unitname(), "кг");
  EXPECT_EQ(first.parceltype(), "ящик");
  EXPECT_EQ(first.parcelcapacity(), "2");
  EXPECT_EQ(first.parcelsquantity(), "3");
  EXPECT_EQ(first.grossquantity(), "10.5");
  EXPECT_EQ(first.quantity(), "10");
  EXPECT_EQ(first.price(), "12");
  // The tax rate read from "БЕЗ НДС" is empty yet still set, unlike the other empty texts that are
  // left out.
  EXPECT_TRUE(first.has_taxrate());
  EXPECT_EQ(first.taxrate(), "");
  EXPECT_EQ(first.totalwithvatexcluded(), "100");
  EXPECT_FALSE(first.has_vat());
  EXPECT_EQ(first.total(), "100");
  EXPECT_EQ(first.additionalinfo(), "партия 5");
  EXPECT_EQ(m.items(1).taxrate(), "20%");
  // The second line has no parcel type, so the field is left unset.
  EXPECT_FALSE(m.items(1).has_parceltype());
}

// A number read from a line is sent as the formatter writes it, whatever its
// text; one changed by the host afterwards is sent as changed. The lines'
// amounts reach the totals as when they were set one by one.
TEST(Torg12SellerTitle, LineNumbersSentAsWrittenWhateverTheirText) {
  // Builds the smallest document the reader takes, with one goods line per pair. Цена and СумУчНДС
  // get the same text, so each line's price and total match, and КолМест=2 gives each line two
  // parcels.
  const auto lines = [](std::initializer_list<std::pair<const char*, const char*>> grossAndPrice) {
    std::string bytes = "<Файл><Документ><СвТНО><ТН><Таблица>";
    for (const auto& [gross, price] : grossAndPrice)
      bytes += std::string("<СвТов Брутто=\"") + gross + "\" Цена=\"" + price + "\" СумУчНДС=\"" + price +
               "\" КолМест=\"2\" СтавкаНДС=\"БЕЗ НДС\"/>";
    return bytes + "</Таблица></ТН></СвТНО></Документ></Файл>";
  };
  const struct {
    const char* gross;  // three decimals
    const char* price;  // two decimals
    const char* sentGross;
    const char* sentPrice;
  } cases[] = {
      {"12.345", "99.99", "12.345", "99.99"},  {"11.50", "007", "11.5", "7"},
      {"1.2345", "1149.894", "1.234", "1149.89"}, {" 12.5", "-5.5", "12.5", "-5.5"},
      {"1e2", "0.105", "100", "0.1"},          {"999999999999.999", "1234567890123.456", "999999999999.999", "1234567890123.46"},
  };
  // The reader accepts a leading blank (" 12.5"), leading zeros ("007") and an exponent ("1e2"
  // sent as "100"). Trailing zeros are dropped ("11.50" becomes "11.5"), and extra decimals are
  // cut back ("1.2345" becomes "1.234", "1149.894" becomes "1149.89").
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gross);
    const auto title = Seller(lines({{c.gross, c.price}}));
    const auto m = title->ToProto();
    ASSERT_EQ(m->items_size(), 1);
    EXPECT_EQ(m->items(0).grossquantity(), c.sentGross);
    EXPECT_EQ(m->items(0).price(), c.sentPrice);
    // The line total is read from СумУчНДС, which carries the price text here.
    EXPECT_EQ(m->items(0).total(), c.sentPrice);
    // "БЕЗ НДС" is always sent as an empty tax rate.
    EXPECT_EQ(m->items(0).taxrate(), "");
  }

  // Three lines are read in file order.
  const auto title = Seller(lines({{"1.5", "10.1"}, {"2.25", "20.2"}, {"0.25", "30.3"}}));
  // The expected value is a left-to-right double sum starting at 0.0, the same order as setting
  // the totals one by one, and EXPECT_EQ needs exactly that rounding.
  EXPECT_EQ(title->Totals->GetTotal(), (0.0 + 10.1) + 20.2 + 30.3);
  EXPECT_EQ(title->Commons->GetTotalSum(), (0.0 + 10.1) + 20.2 + 30.3);
  // The gross sum is 1.5 + 2.25 + 0.25 = 4, and the parcels come to 3 lines × 2 = 6.
  EXPECT_EQ(title->Commons->GetTotalGrossQuantity(), 4);
  EXPECT_EQ(title->Totals->GetParcelsQuantity(), 6);
  auto& line = *title->Items[0];
  line.SetGrossQuantity(3.5);
  line.SetPrice(7);
  // 10.125 is exact in binary, yet the line total is sent as "10.12".
  line.SetTotal(10.125);
  const auto m = title->ToProto();
  EXPECT_EQ(m->items(0).grossquantity(), "3.5");
  EXPECT_EQ(m->items(0).price(), "7");
  EXPECT_EQ(m->items(0).total(), "10.12");
  EXPECT_EQ(m->items(1).grossquantity(), "2.25");
  // After the line is changed, the gross total is 3.5 + 2.25 + 0.25 = 6.
  EXPECT_EQ(m->totalgrossquantity(), "6");
  // The totals take only the line's difference 10.125 − 10.1, added onto the sum read from the
  // file.
  EXPECT_EQ(title->Totals->GetTotal(), (0.0 + 10.1) + 20.2 + 30.3 + (10.125 - 10.1));

  // Totals by hand ignore the lines read as they ignore lines set.
  auto manual = Torg12SellerTitle::Create();
  manual->Totals->SetManualInitialization(true);
  const auto bytes = lines({{"1.5", "10.1"}});
  manual->ReadXml(bytes.data(), bytes.size());
  EXPECT_EQ(manual->Totals->GetTotal(), 0);
  EXPECT_EQ(manual->Totals->GetParcelsQuantity(), 0);
  // The commons still add the line's total 10.1 and its 2 parcels.
  EXPECT_EQ(manual->Commons->GetTotalSum(), 10.1);
  EXPECT_EQ(manual->Commons->GetTotalParcelsQuantity(), 2);
}

// The read forms follow std::stoi: leading whitespace is skipped and trailing text is ignored.
// Text with no leading digits throws std::invalid_argument, and a value beyond int throws
// std::out_of_range out of FromXml.
TEST(Torg12SellerTitle, AttachedSheetsForms) {
  enum Outcome { Read, Invalid, OutOfRange };
  const struct {
    const char* sheets;
    Outcome outcome;
    int expected;
  } cases[] = {
      {"3 листа", Read, 3},        {" \t3\n", Read, 3},    {"   ", Read, 0},  // only blanks: ignored
      {"-2", Read, -2},            {"лист", Invalid, 0},  {"99999999999", OutOfRange, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheets);
    const auto bytes = std::string("<Файл><Документ><СвТНО><ОтпускГруз КолПрил=\"") + c.sheets +
                       "\"/></СвТНО></Документ></Файл>";
    if (c.outcome == Invalid) {
      EXPECT_THROW(Seller(bytes), std::invalid_argument);
    } else if (c.outcome == OutOfRange) {
      EXPECT_THROW(Seller(bytes), std::out_of_range);
    } else {
      const auto title = Seller(bytes);
      EXPECT_EQ(title->AttachmentSheetsQuantity, c.expected);
      // A count is sent only when it is positive; -2 is read but left out of the message.
      EXPECT_EQ(title->ToProto()->has_attachmentsheetsquantity(), c.expected > 0);
    }
  }
}

// A file without the document's expected elements gives a title whose message matches a
// default-constructed one byte for byte.
TEST(Torg12SellerTitle, DocumentsWithoutTheExpectedElementsGiveANewTitle) {
  const Torg12SellerTitle fresh;
  const auto expected = fresh.ToProto()->SerializePartialAsString();
  for (const char* bytes : {"<Файл/>", "<Файл><Документ/></Файл>", "<Файл><Документ><Прочее/></Документ></Файл>"}) {
    const auto title = Seller(bytes);
    EXPECT_TRUE(title->Items.empty()) << bytes;
    EXPECT_EQ(title->ToProto()->SerializePartialAsString(), expected) << bytes;
  }
  const auto bytes = title_files::Read("torg12_seller.xml");
  // Cutting the last 10 bytes off the file breaks its XML, and reading must fail with the parse
  // error id, not with some other exception.
  title_files::ExpectParseError(bytes.substr(0, bytes.size() - 10), [](const std::string& b) { Seller(b); });
  // The first 200 bytes of the seller file also fail with the same id in the buyer title's reader.
  title_files::ExpectParseError(bytes.substr(0, 200),
                                [](const std::string& b) { Torg12BuyerTitle::FromXml(b.data(), b.size()); });
}

// Each case edits a fresh title and checks which message fields are set. Small, zero or negative
// values show where a field is left out.
TEST(Torg12SellerTitle, MessageThresholds) {
  using Edit = std::function<void(Torg12SellerTitle&)>;
  using Check = std::function<void(const Torg12SellerTitleInfo&)>;
  const auto line = [](const Torg12SellerTitleInfo& m) -> const auto& { return m.items(0); };
  const struct {
    const char* name;
    Edit edit;
    Check check;
  } cases[] = {
      {"a new title sends only the total", [](Torg12SellerTitle&) {},
       [](const Torg12SellerTitleInfo& m) {
         Torg12SellerTitleInfo only;
         only.set_total("0");
         EXPECT_EQ(m.SerializePartialAsString(), only.SerializePartialAsString());
       }},
      {"price 0.005", [](Torg12SellerTitle& t) { t.AddItem()->SetPrice(0.005); },
       [&](const Torg12SellerTitleInfo& m) { EXPECT_FALSE(line(m).has_price()); }},
      {"line VAT -0.01", [](Torg12SellerTitle& t) { t.AddItem()->SetVat(-0.01); },
       [&](const Torg12SellerTitleInfo& m) {
         EXPECT_EQ(line(m).vat(), "-0.01");
         EXPECT_EQ(m.vat(), "-0.01");  // the totals followed the line
       }},
      {"gross 0.0005, quantity 0.001", [](Torg12SellerTitle& t) {
         auto& item = *t.AddItem();
         item.SetGrossQuantity(0.0005);
         item.SetQuantity(0.001);
       },
       [&](const Torg12SellerTitleInfo& m) {
         EXPECT_FALSE(line(m).has_grossquantity());
         EXPECT_EQ(line(m).quantity(), "0.001");
         EXPECT_FALSE(m.has_totalgrossquantity());
         EXPECT_EQ(m.totalquantity(), "0.001");
       }},
      {"line total 0 and 99.9", [](Torg12SellerTitle& t) {
         t.AddItem();
         t.AddItem()->SetTotal(99.9);
       },
       [&](const Torg12SellerTitleInfo& m) {
         EXPECT_EQ(m.items(0).total(), "0");
         EXPECT_TRUE(m.items(0).has_taxrate());
         EXPECT_FALSE(m.items(0).has_quantity());
         EXPECT_FALSE(m.items(0).has_parcelsquantity());
         EXPECT_EQ(m.items(1).total(), "99.9");
         EXPECT_EQ(m.total(), "99.9");
       }},
      {"manual totals: VAT 0.005, quantity 1.5", [](Torg12SellerTitle& t) {
         t.Totals->SetManualInitialization(true);
         t.Totals->SetVat(0.005);
         t.Totals->SetQuantity(1.5);
         t.Totals->SetTotalWithVatExcluded(-0.009);
       },
       [](const Torg12SellerTitleInfo& m) {
         EXPECT_FALSE(m.has_vat());
         EXPECT_EQ(m.quantity(), "1.5");
         EXPECT_FALSE(m.has_totalwithvatexcluded());
       }},
      {"dates before 1970", [](Torg12SellerTitle& t) {
         t.Date = DateTime("31.12.1969", 0);
         t.SupplyDate = DateTime("01.01.1970", 0);
         t.Grounds->Date = DateTime("31.12.1969", 0);
       },
       [](const Torg12SellerTitleInfo& m) {
         EXPECT_FALSE(m.has_documentdate());
         EXPECT_EQ(m.supplydate(), "01.01.1970");
         EXPECT_FALSE(m.has_grounds());
       }},
      {"a ground with only a date", [](Torg12SellerTitle& t) { t.Grounds->Date = DateTime("10.01.2024", 0); },
       [](const Torg12SellerTitleInfo& m) {
         EXPECT_FALSE(m.grounds().has_name());
         EXPECT_FALSE(m.grounds().has_number());
         EXPECT_EQ(m.grounds().date(), "10.01.2024");
       }},
      {"parcels and capacity below 1", [](Torg12SellerTitle& t) {
         auto& item = *t.AddItem();
         item.SetParcelsQuantity(-1);
         item.SetParcelCapacity(0);
         t.AttachmentSheetsQuantity = -3;
       },
       [&](const Torg12SellerTitleInfo& m) {
         EXPECT_FALSE(line(m).has_parcelsquantity());
         EXPECT_FALSE(line(m).has_parcelcapacity());
         EXPECT_FALSE(m.has_parcelsquantity());
         EXPECT_FALSE(m.has_attachmentsheetsquantity());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Torg12SellerTitle title;
    c.edit(title);
    c.check(*title.ToProto());
  }
}

TEST(Torg12BuyerTitle, ReadsAWindows1251File) {
  const auto file = title_files::Read("torg12_buyer.xml");
  const auto title = Torg12BuyerTitle::FromXml(file.data(), file.size());
  // The presence bits record which optional parts the file gave. Here they are the additional info
  // and the receipt date.
  EXPECT_EQ(title->GetPresence(), Torg12BuyerTitle::kAdditionalInfo | Torg12BuyerTitle::kShipmentReceiptDate);
  EXPECT_EQ(title->GetShipmentReceiptDate().ToString(), "07.02.2024");
  // The additional info text keeps its blanks.
  EXPECT_EQ(title->GetAdditionalInfo(), " принято ");
  EXPECT_EQ(*title->GetAccepter()->JobTitle, "Товаровед");
  EXPECT_EQ(*title->GetAccepter()->FullName->Patronymic, "Петровна");
  EXPECT_EQ(*title->GetReceiver()->FullName->Surname, "Орлов");
  EXPECT_EQ(*title->GetAttorney()->Number, "15");
  EXPECT_EQ(*title->GetAttorney()->GetRecipient()->JobTitle, "Экспедитор");
  EXPECT_EQ(*title->GetSigner()->Inn, "7703000002");

  // An empty receipt date sets no bit, an empty info text still sets kAdditionalInfo, and ИнфПол
  // without the attribute sets nothing.
  const struct {
    const char* body;
    std::uint32_t presence;
  } cases[] = {
      {"<ПолучилГруз ДатаПолуч=\"\"/>", 0},
      {"<ИнфПол ТекстИнф=\"\"/>", Torg12BuyerTitle::kAdditionalInfo},
      {"<ИнфПол/>", 0},
  };
  for (const auto& c : cases) {
    const auto bytes = std::string("<Файл><Документ><СвТНП>") + c.body + "</СвТНП></Документ></Файл>";
    EXPECT_EQ(Torg12BuyerTitle::FromXml(bytes.data(), bytes.size())->GetPresence(), c.presence) << c.body;
  }
}

}  // namespace
