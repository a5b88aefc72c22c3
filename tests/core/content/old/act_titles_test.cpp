// Act titles read from their XML and the seller title sent as the service's
// message.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/content/common/address.h"
#include "core/content/old/act_buyer_title.h"
#include "core/content/old/act_seller_title.h"
#include "core/content/old/utils/publishing.h"
#include "title_files.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

using core::zendra::content::old::ActBuyerTitle;
using core::zendra::content::old::ActSellerTitle;
using core::zendra::content::old::part::ActItem;
using core::zendra::content::old::utils::kAbsentAmount;

// Tests how ActSellerTitle and ActBuyerTitle read their fields from XML, and how the seller
// title's ToProto fills the invoicing message. Seller runs FromXml over a string's bytes, and
// SellerWith wraps a works element in the smallest seller document, so a single attribute or item
// can be tried on its own. Amounts that are empty or not given read as kAbsentAmount, and ToProto
// leaves those fields unset. The work totals in the message come from the items that carry each
// amount; the title's stored totals are used only where no item carries one. Numbers that fail to
// parse, and files cut short, raise errors. The buyer title records which optional values were
// given in a presence bitmask.
std::unique_ptr<ActSellerTitle> Seller(const std::string& bytes) {
  return ActSellerTitle::FromXml(bytes.data(), bytes.size());
}

// A seller title whose works element has `attributes` and holds `works`.
std::string SellerWith(const std::string& attributes, const std::string& works) {
  // `attributes` goes straight into the opening tag, so an empty string gives "<ОписРабот >",
  // which is still well-formed.
  return "<Файл><Документ><СвАктИ><ОписРабот " + attributes + ">" + works + "</ОписРабот></СвАктИ></Документ></Файл>";
}

TEST(ActSellerTitle, ReadsTheFile) {
  const auto title = Seller(title_files::Read("act_seller.xml"));
  EXPECT_EQ(title->Number, "17");
  EXPECT_EQ(title->Date.ToString(), "15.03.2024");
  EXPECT_EQ(title->WorkStartDate.ToString(), "01.03.2024");
  EXPECT_EQ(title->WorkEndDate.ToString(), "14.03.2024");
  EXPECT_EQ(title->SignatureDate.ToString(), "15.03.2024");
  EXPECT_EQ(title->Title, "Акт сдачи-приемки выполненных работ");
  // These are the totals stored on the works element. The message tests below show they are not
  // what ToProto sends when items carry amounts.
  EXPECT_EQ(title->TotalWithVatExcluded, 500);
  EXPECT_EQ(title->Vat, 100);
  EXPECT_EQ(title->Total, 600);
  EXPECT_EQ(title->AdditionalInfo, "Работы приняты без замечаний");
  EXPECT_EQ(title->Seller->Name, "ООО \"Подрядчик\"");
  EXPECT_EQ(title->Seller->Address->city, "Москва");
  EXPECT_EQ(*title->Official->JobTitle, "Директор");
  EXPECT_EQ(*title->Attorney->Number, "Д-5");
  EXPECT_EQ(*title->Signer->Inn, "7701234567");
  // Even with an empty box id, ToProto still writes the buyer's box id field.
  EXPECT_TRUE(title->BuyerBoxId.empty());

  // The second item has no price and no VAT, and the third has no name, so the checks below cover
  // both the given and the absent cases.
  ASSERT_EQ(title->Items.size(), 3u);
  const ActItem& first = *title->Items[0];
  EXPECT_EQ(first.Name, "Монтаж");
  EXPECT_EQ(first.UnitName, "шт");
  EXPECT_EQ(first.UnitCode, "796");
  // Amounts are kept as doubles parsed from the attribute text, so the comparisons are exact.
  EXPECT_EQ(first.Price, 100.5);
  EXPECT_EQ(first.Quantity, 1);
  EXPECT_EQ(first.TotalWithVatExcluded, 83.33);
  EXPECT_EQ(first.Vat, 16.67);
  EXPECT_EQ(first.Total, 100);
  EXPECT_EQ(first.AdditionalInfo, "первая очередь");
  EXPECT_EQ(first.Description, "Монтаж оборудования");
  const ActItem& second = *title->Items[1];
  EXPECT_EQ(second.Price, kAbsentAmount);  // an empty "Цена" is skipped, not parsed
  EXPECT_EQ(second.Quantity, 2.5);
  EXPECT_EQ(second.Vat, kAbsentAmount);
  EXPECT_EQ(title->Items[2]->Description, "Пусконаладка");  // the last "Описание" wins
  EXPECT_TRUE(title->Items[2]->Name.empty());
}

TEST(ActSellerTitle, SendsTheFileFieldByField) {
  const auto message = Seller(title_files::Read("act_seller.xml"))->ToProto();
  EXPECT_EQ(message->date(), "15.03.2024");
  EXPECT_EQ(message->number(), "17");
  EXPECT_EQ(message->title(), "Акт сдачи-приемки выполненных работ");
  EXPECT_EQ(message->additionalinfo(), "Работы приняты без замечаний");
  ASSERT_TRUE(message->has_seller());
  // The seller part of the message gets no box id field at all, while the buyer part always gets
  // one.
  EXPECT_FALSE(message->seller().has_boxid());
  EXPECT_EQ(message->seller().organization().name(), "ООО \"Подрядчик\"");
  EXPECT_EQ(message->seller().organization().kpp(), "770101001");
  EXPECT_EQ(message->seller().organization().address().russianaddress().city(), "Москва");
  ASSERT_TRUE(message->has_buyer());
  EXPECT_TRUE(message->buyer().has_boxid());  // written also when empty
  EXPECT_EQ(message->buyer().boxid(), "");
  EXPECT_EQ(message->signer().signerdetails().inn(), "7701234567");
  const auto& signature = message->signatureinfo();
  EXPECT_EQ(signature.signaturedate(), "15.03.2024");
  EXPECT_EQ(signature.official().surname(), "Иванов");
  EXPECT_EQ(signature.official().jobtitle(), "Директор");
  EXPECT_EQ(signature.attorney().number(), "Д-5");
  EXPECT_EQ(signature.attorney().date(), "01.01.2024");

  ASSERT_EQ(message->works_size(), 1);
  const auto& works = message->works(0);
  // The start and end dates are read into the title but are not put into the works message.
  EXPECT_FALSE(works.has_startingdate());
  EXPECT_FALSE(works.has_completiondate());
  // The sums of the items that carry each amount, not added to the stored 600.
  EXPECT_EQ(works.total(), "600");
  // These equal the first item's own 83.33 and 16.67, not the stored 500 and 100.
  EXPECT_EQ(works.totalwithvatexcluded(), "83.33");
  EXPECT_EQ(works.totalvat(), "16.67");
  ASSERT_EQ(works.items_size(), 3);
  const auto& first = works.items(0);
  EXPECT_EQ(first.name(), "Монтаж");
  EXPECT_EQ(first.description(), "Монтаж оборудования");
  EXPECT_EQ(first.unitcode(), "796");
  EXPECT_EQ(first.unitname(), "шт");
  // Amounts are written in their shortest form, without fixed decimals, so 1 becomes "1".
  EXPECT_EQ(first.price(), "100.5");
  EXPECT_EQ(first.quantity(), "1");
  EXPECT_EQ(first.totalwithvatexcluded(), "83.33");
  EXPECT_EQ(first.vat(), "16.67");
  EXPECT_EQ(first.total(), "100");
  EXPECT_EQ(first.additionalinfo(), "первая очередь");
  const auto& second = works.items(1);
  // An absent amount leaves the field unset instead of writing the absent value.
  EXPECT_FALSE(second.has_price());
  EXPECT_EQ(second.quantity(), "2.5");
  EXPECT_FALSE(second.has_vat());
  EXPECT_FALSE(second.has_description());
  EXPECT_FALSE(works.items(2).has_name());
}

TEST(ActSellerTitle, StoredTotalsStandInOnlyForAmountsNoItemCarries) {
  const auto title = Seller(title_files::Read("act_seller_stored_totals.xml"));
  // The Title is empty in this file, so has_title is false in the message below.
  EXPECT_TRUE(title->Title.empty());
  auto message = title->ToProto();
  // When the date was never given, its default is written as "01.01.0001".
  EXPECT_EQ(message->date(), "01.01.0001");  // sent even when never given
  EXPECT_FALSE(message->has_title());
  const auto& works = message->works(0);
  // No item in this file carries these amounts, so the stored values are sent as they are.
  EXPECT_EQ(works.totalwithvatexcluded(), "500.5");
  EXPECT_EQ(works.totalvat(), "100.1");
  EXPECT_EQ(works.total(), "600.6");
  EXPECT_EQ(works.items(0).quantity(), "4");
  // With no signer data in the file, these whole parts are left out, not written empty.
  EXPECT_FALSE(message->has_signatureinfo());
  EXPECT_FALSE(message->has_signer());
  EXPECT_FALSE(message->has_seller());

  // A title made for sending: stored totals 0.
  const struct {
    const char* name;
    std::vector<double> totals;  // each item's total; VAT never given
    const char* total;
  } cases[] = {
      {"three items", {100, 200, 300}, "600"},
      {"no items", {}, "0"},
      {"no item carries a total", {kAbsentAmount}, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ActSellerTitle made;
    for (const double total : c.totals) {
      made.Items.push_back(std::make_shared<ActItem>());
      made.Items.back()->Total = total;
    }
    // Reassigning the unique_ptr frees the message from the file above.
    message = made.ToProto();
    const auto& made_works = message->works(0);
    EXPECT_EQ(made_works.total(), c.total);
    // Without items no subtotal or VAT; with items the stored 0 stands in.
    EXPECT_EQ(made_works.has_totalvat(), !c.totals.empty());
    // An unset string field reads as "", so both branches check the text as well as the bit.
    EXPECT_EQ(made_works.totalvat(), c.totals.empty() ? "" : "0");
  }
}

// The errors come from std::stod and are caught as std::logic_error, the common base of
// invalid_argument and out_of_range.
TEST(ActSellerTitle, NumbersThatDoNotParseFail) {
  const struct {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"item quantity of letters", SellerWith("", "<Работа НаимРабот=\"x\" Количество=\"abc\"/>"), "invalid stod argument"},
      {"work total of letters", SellerWith("СумУчНДСИт=\"итого\"", ""), "invalid stod argument"},
      {"price out of range", SellerWith("", "<Работа Цена=\"1e999\"/>"), "stod argument out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // The returned title is discarded. Only whether FromXml throws matters here.
      Seller(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const std::logic_error& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

TEST(ActTitles, BytesThatDoNotParseRaiseTheParseError) {
  for (const char* name : {"act_seller.xml", "act_buyer.xml"}) {
    auto bytes = title_files::Read(name);
    // Keeping only the first half leaves elements unclosed, so both readers must fail on the same
    // bytes.
    bytes.resize(bytes.size() / 2);
    title_files::ExpectParseError(bytes, [](const std::string& b) { Seller(b); });
    title_files::ExpectParseError(bytes, [](const std::string& b) { ActBuyerTitle::FromXml(b.data(), b.size()); });
  }
}

TEST(ActBuyerTitle, PresenceBitsFollowWhatTheFileGives) {
  const auto file = title_files::Read("act_buyer.xml");
  const auto title = ActBuyerTitle::FromXml(file.data(), file.size());
  // An empty "Претенз" is skipped; an empty "ТекстИнф" is taken.
  EXPECT_EQ(title->GetPresence(), ActBuyerTitle::kSignatureDate | ActBuyerTitle::kAdditionalInfo);
  EXPECT_EQ(title->GetSignatureDate().ToString(), "20.03.2024");
  EXPECT_TRUE(title->GetComplaints().empty());
  EXPECT_TRUE(title->GetAdditionalInfo().empty());
  // The official, attorney and signer are read even though they have no presence bits.
  EXPECT_EQ(*title->GetOfficial()->JobTitle, "Главный инженер");
  EXPECT_EQ(*title->GetOfficial()->FullName->Surname, "Петрова");
  EXPECT_EQ(*title->GetAttorney()->Number, "7");
  EXPECT_EQ(*title->GetAttorney()->IssuerOrganizationName, "ООО \"Заказчик\"");
  EXPECT_TRUE(*title->GetSigner()->IsSoleProprietor);
  EXPECT_EQ(*title->GetSigner()->SoleProprietorRegistrationCertificate, "304500116000157");

  const struct {
    const char* name;
    std::string accepted;
    // A bitmask of kSignatureDate, kAdditionalInfo and kComplaints.
    std::uint32_t presence;
  } cases[] = {
      {"complaints given", "<Принял Претенз=\"Сроки нарушены\"/>", ActBuyerTitle::kComplaints},
      {"nothing given", "<Принял ДатаЗаказ=\"\"/><ИнфПол/>", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The accepted element goes directly under СвАктИ, with nothing else in the document.
    const auto bytes = "<Файл><Документ><СвАктИ>" + c.accepted + "</СвАктИ></Документ></Файл>";
    EXPECT_EQ(ActBuyerTitle::FromXml(bytes.data(), bytes.size())->GetPresence(), c.presence);
  }
}

}  // namespace
