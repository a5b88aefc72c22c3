/*
 * Tests the seller and buyer title models in the old namespace, which read invoicing protobuf
 * messages with FromProto and write them back with ToProto. Builders fill seller messages with
 * every field, and the tests compare the serialized bytes of the original with what the model
 * writes back, so a lost or an added field shows up as a byte difference. Each model keeps a
 * presence bitmask of the fields read or set. The tests check these masks, that only present
 * fields are sent, how the numeric setters format decimals, and that enum codes the messages lack
 * raise E_UNSUPPORTED_ENUM_VALUE.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "core/content/old/act552_buyer_title.h"
#include "core/content/old/act552_seller_title.h"
#include "core/content/old/newer_buyer_title.h"
#include "core/content/old/part/extended_invoice_item.h"
#include "core/content/old/tov_torg_seller_title.h"
#include "core/content/old/ucd_seller_title.h"
#include "core/content/old/utd_seller_title.h"
#include "foundation/core/utils/exception/exception.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/organizations/organizations.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace {

namespace invoicing = Zendra::Api::Proto::Invoicing;
namespace organizations = Zendra::Api::Proto::Invoicing::Organizations;
namespace signers = Zendra::Api::Proto::Invoicing::Signers;
namespace old = core::zendra::content::old;
using core::utils::exception::Exception;

// Partial serialization skips the required-field check, so sparse messages can still be turned
// into bytes; two results are equal only when they hold the same fields with the same values.
template <typename Message>
std::string Bytes(const Message& message) {
  return message.SerializePartialAsString();
}

// The message the title writes back after reading `message`.
template <typename Title, typename Message>
std::string Back(const Message& message) {
  // A fresh message, so the bytes hold only what ToProto writes; the model is built by FromProto
  // and used for this one write.
  Message back;
  Title::FromProto(message)->ToProto(back);
  return Bytes(back);
}

// ---------------------------------------------------------------------------
// Rich messages, in the form the model writes back: every organization's type,
// every tax rate and item mark present, dates as dd.MM.yyyy.

void Organization(organizations::ExtendedOrganizationInfo& org, const std::string& name,
                  organizations::OrganizationType type) {
  // Every organization gets the same identifiers and address; only the name and the type differ
  // between the roles.
  org.set_name(name);
  org.set_inn("7701234567");
  org.set_kpp("770101001");
  org.set_type(type);
  auto& address = *org.mutable_address()->mutable_russianaddress();
  address.set_zipcode("101000");
  address.set_regioncode("77");
  address.set_city("Москва");
}

template <typename Repeated>
void Signers(Repeated& list) {
  // Two signers in two forms: the first refers to a box and a certificate thumbprint, the second
  // carries full details, so one round trip covers both forms.
  auto& byReference = *list.Add();
  byReference.set_boxid("f1e2d3c4-0000-4000-8000-000000000001");
  byReference.set_certificatethumbprint("0A1B2C3D4E5F");
  auto& details = *list.Add()->mutable_signerdetails();
  details.set_surname("Петров");
  details.set_firstname("Пётр");
  details.set_patronymic("Петрович");
  details.set_jobtitle("Директор");
  details.set_signertype(signers::LegalEntity);
  details.set_powers(signers::MadeAndSignOperation);
  details.set_status(signers::SellerEmployee);
}

template <typename Repeated>
void Infos(Repeated& list, const std::string& key) {
  // Each call appends one key-value pair; the value is built from the key, so the pairs stay
  // distinct.
  auto& info = *list.Add();
  info.set_key(key);
  info.set_value("значение " + key);
}

void AdditionalInfoId(invoicing::AdditionalInfoId& id) {
  // Holds a file id and two pairs, which the buyer test counts as two StructedAdditionalInfos.
  id.set_infofileid("a9b8c7d6-0000-4000-8000-000000000002");
  Infos(*id.mutable_additionalinfos(), "ключ");
  Infos(*id.mutable_additionalinfos(), "ещё");
}

void Employee(invoicing::Employee& employee) {
  employee.set_employeeposition("Кладовщик");
  // Present but empty, unlike the employee base, which is never set; the model test expects the
  // info to read as "" and the base as false.
  employee.set_employeeinfo("");
  employee.set_surname("Сидоров");
  employee.set_firstname("Семён");
}

void OtherIssuer(invoicing::OtherIssuer& issuer) {
  issuer.set_organizationname("ООО Перевозчик");
  issuer.set_organizationbase("Договор 7");
  issuer.set_surname("Иванов");
  issuer.set_firstname("Иван");
  // Present but empty, so the round trip must keep an empty patronymic as set.
  issuer.set_patronymic("");
}

// Fills every TovTorg seller field in the form the model writes back; the second ground holds only
// a name and the second item only a tax rate, so sparse parts are covered next to full ones.
invoicing::TovTorgSellerTitleInfo RichTovTorg() {
  invoicing::TovTorgSellerTitleInfo message;
  Organization(*message.mutable_seller(), "Продавец", organizations::LegalEntity);
  // Buyer individual and consignee foreign, so three organization types pass through one round
  // trip.
  Organization(*message.mutable_buyer(), "Покупатель", organizations::IndividualEntity);
  Organization(*message.mutable_shipper(), "Грузоотправитель", organizations::LegalEntity);
  Organization(*message.mutable_consignee(), "Грузополучатель", organizations::ForeignEntity);
  Organization(*message.mutable_carrier(), "Перевозчик", organizations::LegalEntity);
  Signers(*message.mutable_signers());
  auto& ground = *message.add_grounds();
  ground.set_name("Договор");
  ground.set_number("15");
  ground.set_date("01.02.2024");
  ground.set_info("поставки");
  message.add_grounds()->set_name("Заказ");
  message.set_currency("643");
  message.set_currencyrate("1");
  // Dates are dd.MM.yyyy; the model test reads this one back through ToString unchanged.
  message.set_documentdate("05.03.2024");
  message.set_documentnumber("ТН-1");
  message.set_revisiondate("06.03.2024");
  message.set_revisionnumber("2");
  auto& transfer = *message.mutable_transferinfo();
  transfer.set_operationinfo("Товары переданы");
  transfer.set_transferdate("07.03.2024");
  transfer.set_attachment("2 листа");
  auto& waybill = *transfer.add_waybills();
  waybill.set_documentnumber("В-1");
  waybill.set_documentdate("04.03.2024");
  Employee(*transfer.mutable_employee());
  OtherIssuer(*transfer.mutable_otherissuer());
  Infos(*transfer.mutable_additionalinfos(), "передача");
  message.set_documentcreator("Продавец");
  message.set_documentcreatorbase("Устав");
  message.set_operationtype("Продажа");
  message.set_governmentcontractinfo("ГК-9");
  auto& table = *message.mutable_table();
  auto& item = *table.add_items();
  item.set_product("Гвозди");
  item.set_feature("оцинкованные");
  item.set_sort("1");
  item.set_vendorcode("A-1");
  item.set_productcode("0001");
  item.set_unitname("кг");
  item.set_unit("166");
  item.set_packagetype("ящик");
  item.set_quantityinpack("10.5");
  item.set_quantity("100");
  item.set_gross("1.25");
  item.set_net("1.2");
  item.set_itemtorelease("100");
  item.set_price("10");
  item.set_subtotalwithvatexcluded("1000");
  item.set_taxrate(invoicing::Percent_20);
  item.set_vat("200");
  item.set_subtotal("1200");
  item.set_itemaccountdebit("41");
  item.set_itemaccountcredit("60");
  Infos(*item.mutable_additionalinfos(), "партия");
  table.add_items()->set_taxrate(invoicing::NoVat);
  table.set_totalquantity("100");
  table.set_totalgross("1.25");
  table.set_totalnet("1.2");
  table.set_totalwithvatexcluded("1000");
  table.set_totalvat("200");
  table.set_total("1200");
  AdditionalInfoId(*message.mutable_additionalinfoid());
  message.set_documentname("Товарная накладная");
  return message;
}

// The second work item holds only a tax rate and the second work is empty, so an empty repeated
// entry must also come back as one entry.
invoicing::AcceptanceCertificate552SellerTitleInfo RichAct552() {
  invoicing::AcceptanceCertificate552SellerTitleInfo message;
  Organization(*message.mutable_seller(), "Исполнитель", organizations::LegalEntity);
  Organization(*message.mutable_buyer(), "Заказчик", organizations::IndividualEntity);
  Signers(*message.mutable_signers());
  auto& ground = *message.add_grounds();
  ground.set_name("Договор");
  ground.set_date("01.02.2024");
  message.set_currency("643");
  message.set_currencyrate("1");
  auto& work = *message.add_works();
  work.set_startingdate("01.03.2024");
  work.set_completiondate("31.03.2024");
  work.set_totalwithvatexcluded("1000");
  work.set_totalvat("200");
  work.set_total("1200");
  auto& item = *work.add_items();
  item.set_name("Монтаж");
  item.set_description("монтаж стеллажей");
  item.set_unitcode("356");
  item.set_unitname("час");
  item.set_price("12.5");
  item.set_quantity("80");
  item.set_subtotalwithvatexcluded("1000");
  item.set_vat("200");
  item.set_subtotal("1200");
  Infos(*item.mutable_additionalinfos(), "бригада");
  item.set_taxrate(invoicing::Percent_20);
  item.set_itemaccountdebit("20");
  item.set_itemaccountcredit("60");
  work.add_items()->set_taxrate(invoicing::NoVat);
  message.add_works();
  message.set_documentdate("01.04.2024");
  message.set_documentnumber("А-5");
  message.set_revisiondate("02.04.2024");
  message.set_revisionnumber("1");
  message.set_documentcreator("Исполнитель");
  message.set_documentcreatorbase("Устав");
  message.set_operationtype("Работы");
  message.set_operationtitle("Акт");
  message.set_governmentcontractinfo("ГК-1");
  AdditionalInfoId(*message.mutable_additionalinfoid());
  message.set_documentname("Акт сдачи-приёмки");
  auto& transfer = *message.mutable_transferinfo();
  transfer.set_operationinfo("Работы сданы");
  transfer.set_transferdate("01.04.2024");
  transfer.set_createdthingtransferdate("02.04.2024");
  transfer.set_createdthinginfo("стеллажи");
  Infos(*transfer.mutable_additionalinfos(), "сдача");
  return message;
}

// The shipper is a separate organization with sameasseller false, and the buyer is foreign, so the
// UTD round trip covers the shipper's nested organization.
invoicing::UniversalTransferDocumentSellerTitleInfo RichUtd() {
  invoicing::UniversalTransferDocumentSellerTitleInfo message;
  message.set_function(invoicing::InvoiceAndBasic);
  message.set_name("УПД");
  message.set_date("10.03.2024");
  message.set_number("У-7");
  Organization(*message.mutable_seller(), "Продавец", organizations::LegalEntity);
  Organization(*message.mutable_buyer(), "Покупатель", organizations::ForeignEntity);
  auto& shipper = *message.mutable_shipper();
  // Set to false explicitly, because the UTD shipper writes this flag back even when only its
  // organization was given, as the presence test shows.
  shipper.set_sameasseller(false);
  Organization(*shipper.mutable_organizationinfo(), "Грузоотправитель", organizations::IndividualEntity);
  Organization(*message.mutable_consignee(), "Грузополучатель", organizations::LegalEntity);
  Signers(*message.mutable_signers());
  auto& payment = *message.add_paymentdocuments();
  payment.set_date("01.03.2024");
  payment.set_number("П-3");
  auto& table = *message.mutable_invoicetable();
  auto& item = *table.add_items();
  item.set_product("Бумага");
  item.set_unitcode("796");
  item.set_unitname("шт");
  item.set_quantity("10");
  item.set_price("50");
  item.set_excise("5");
  item.set_taxrate(invoicing::Percent_10);
  item.set_subtotalwithvatexcluded("500.00");
  item.set_vat("50.00");
  item.set_subtotal("550.00");
  auto& declaration = *item.add_customsdeclarations();
  declaration.set_countrycode("156");
  declaration.set_declarationnumber("10702070/010324/0000001");
  item.set_itemmark(invoicing::Property);
  item.set_additionalproperty("свойство");
  item.set_vendorcode("B-2");
  item.set_torelease("10");
  item.set_accountdebit("41");
  item.set_accountcredit("60");
  Infos(*item.mutable_additionalinfos(), "серия");
  auto& second = *table.add_items();
  // TaxedByAgent and Service on an otherwise empty item cover enum values other than the first
  // item's.
  second.set_taxrate(invoicing::TaxedByAgent);
  second.set_itemmark(invoicing::Service);
  table.set_totalwithvatexcluded("500.00");
  table.set_vat("50.00");
  table.set_total("550.00");
  table.set_totalnet("10");
  message.set_currency("643");
  message.set_currencyrate("1");
  message.set_revisiondate("11.03.2024");
  message.set_revisionnumber("1");
  AdditionalInfoId(*message.mutable_additionalinfoid());
  auto& transfer = *message.mutable_transferinfo();
  transfer.set_operationinfo("Товары переданы");
  transfer.set_operationtype("Продажа");
  transfer.set_transferdate("12.03.2024");
  auto& base = *transfer.add_transferbases();
  base.set_documentname("Договор");
  base.set_documentnumber("15");
  base.set_documentdate("01.02.2024");
  base.set_documentinfo("поставки");
  transfer.add_transferbases()->set_documentname("Без документа-основания");
  transfer.set_transfertextinfo("самовывоз");
  auto& waybill = *transfer.add_waybills();
  waybill.set_documentnumber("В-2");
  waybill.set_documentdate("12.03.2024");
  Organization(*transfer.mutable_carrier(), "Перевозчик", organizations::LegalEntity);
  Employee(*transfer.mutable_employee());
  OtherIssuer(*transfer.mutable_otherissuer());
  transfer.set_createdthingtransferdate("13.03.2024");
  transfer.set_createdthinginfo("нет");
  // The transfer's own info id has only a file id and no pairs.
  transfer.mutable_additionalinfoid()->set_infofileid("c0ffee00-0000-4000-8000-000000000003");
  message.set_creator("Продавец");
  message.set_creatorbase("Устав");
  message.set_governmentcontractinfo("ГК-2");
  return message;
}

// Two invoices with one revision each, which the model test reads back in order; the corrected
// values, the decrease and the totals also travel through the round trip.
invoicing::UniversalCorrectionDocumentSellerTitleInfo RichUcd() {
  invoicing::UniversalCorrectionDocumentSellerTitleInfo message;
  message.set_function(invoicing::Basic);
  message.set_name("УКД");
  message.set_date("20.03.2024");
  message.set_number("К-1");
  for (const char* number : {"У-7", "У-8"}) {
    auto& invoice = *message.add_invoices();
    invoice.set_invoicedate("10.03.2024");
    invoice.set_invoicenumber(number);
    auto& revision = *invoice.add_invoicerevisions();
    revision.set_revisiondate("11.03.2024");
    revision.set_revisionnumber("1");
  }
  Organization(*message.mutable_seller(), "Продавец", organizations::LegalEntity);
  Organization(*message.mutable_buyer(), "Покупатель", organizations::IndividualEntity);
  Signers(*message.mutable_signers());
  auto& event = *message.mutable_eventcontent();
  event.set_costchangeinfo("изменение цены");
  event.set_transferdocdetails("УПД У-7");
  event.set_operationcontent("Цена изменена");
  event.set_notificationdate("19.03.2024");
  auto& base = *event.add_correctionbases();
  base.set_basedocumentname("Соглашение");
  base.set_basedocumentnumber("3");
  base.set_basedocumentdate("18.03.2024");
  auto& table = *message.mutable_invoicecorrectiontable();
  auto& item = *table.add_items();
  item.set_product("Бумага");
  auto& original = *item.mutable_originalvalues();
  original.set_quantity("10");
  original.set_price("50.00");
  original.set_taxrate(invoicing::Percent_20);
  // Six decimals here, two in the decrease and none in the final total; the round trip demands
  // each string come back unchanged, so these texts are not reformatted.
  original.set_totalwithvatexcluded("500.000000");
  original.set_vat("100.000000");
  original.set_total("600.000000");
  auto& corrected = *item.mutable_correctedvalues();
  corrected.set_quantity("10");
  corrected.set_price("40.00");
  corrected.set_taxrate(invoicing::Percent_20);
  corrected.set_totalwithvatexcluded("400.000000");
  corrected.set_vat("80.000000");
  corrected.set_total("480.000000");
  auto& decrease = *item.mutable_amountsdec();
  decrease.set_totalwithvatexcluded("100.00");
  decrease.set_vat("20.00");
  decrease.set_total("120.00");
  item.set_itemaccountdebit("62");
  item.set_itemaccountcredit("90");
  auto& totals = *table.mutable_totalsdec();
  totals.set_totalwithvatexcluded("100.00");
  totals.set_vat("20.00");
  totals.set_total("120");
  message.set_currency("643");
  message.set_currencyrate("1");
  message.set_revisiondate("21.03.2024");
  message.set_revisionnumber("2");
  AdditionalInfoId(*message.mutable_additionalinfoid());
  message.set_creator("Продавец");
  message.set_creatorbase("Устав");
  message.set_governmentcontractinfo("ГК-3");
  return message;
}

// ---------------------------------------------------------------------------

TEST(NewerTitles, SellerTitlesComeBackFieldForField) {
  // The builders run afresh for each side, so the model never reads the very message object it is
  // compared with.
  const struct {
    const char* title;
    std::function<std::string()> original, back;
  } cases[] = {
      {"TovTorg", [] { return Bytes(RichTovTorg()); }, [] { return Back<old::TovTorgSellerTitle>(RichTovTorg()); }},
      {"Act552", [] { return Bytes(RichAct552()); }, [] { return Back<old::Act552SellerTitle>(RichAct552()); }},
      {"UTD", [] { return Bytes(RichUtd()); }, [] { return Back<old::UtdSellerTitle>(RichUtd()); }},
      {"UCD", [] { return Bytes(RichUcd()); }, [] { return Back<old::UcdSellerTitle>(RichUcd()); }},
  };
  // Comparing bytes rather than single fields catches lost and extra fields alike.
  for (const auto& c : cases) EXPECT_EQ(c.back(), c.original()) << c.title;
}

TEST(NewerTitles, SellerTitleModelsHoldWhatTheMessageSays) {
  const auto tovTorg = old::TovTorgSellerTitle::FromProto(RichTovTorg());
  // 0x7FF means the eleven lowest presence bits are set by the rich message.
  EXPECT_EQ(tovTorg->presence, 0x7FFu);
  EXPECT_EQ(tovTorg->GetDocumentDate().ToString(), "05.03.2024");
  ASSERT_EQ(tovTorg->GetTable()->GetItems().size(), 2u);
  // The model holds Percent_20 as the code 4.
  EXPECT_EQ(tovTorg->GetTable()->GetItems()[0]->GetTaxRate(), 4);
  EXPECT_EQ(tovTorg->GetTransferInfo()->GetWaybills().at(0)->GetDocumentNumber(), "В-1");
  // The present but empty employee info reads as ""; the unset employee base reads as false.
  EXPECT_EQ(tovTorg->GetTransferInfo()->GetEmployee()->EmployeeInfo, "");
  EXPECT_FALSE(tovTorg->GetTransferInfo()->GetEmployee()->EmployeeBase);
  // The second ground held only a name, so its mask is the name bit alone.
  EXPECT_EQ(tovTorg->GetGrounds().at(1)->presence, old::part::GroundInfo::kName);

  const auto utd = old::UtdSellerTitle::FromProto(RichUtd());
  // InvoiceAndBasic reads as the code 2.
  EXPECT_EQ(utd->GetFunction(), 2);
  EXPECT_EQ(utd->GetTransferInfo()->GetTransferBases().at(0)->GetDocumentDate().ToString(), "01.02.2024");
  EXPECT_EQ(utd->GetInvoiceTable()->GetItems().size(), 2u);

  const auto ucd = old::UcdSellerTitle::FromProto(RichUcd());
  ASSERT_EQ(ucd->GetInvoices().size(), 2u);
  EXPECT_EQ(ucd->GetInvoices()[0]->GetInvoiceNumber(), "У-7");
  EXPECT_EQ(ucd->GetInvoices()[1]->GetInvoiceNumber(), "У-8");
}

// The two buyer titles share their layout and reading; each has its own names.
TEST(NewerTitles, BuyerTitlesReadEveryField) {
  invoicing::TovTorgBuyerTitleInfo tovTorg;
  tovTorg.set_documentcreator("Покупатель");
  tovTorg.set_operationcode("1");
  tovTorg.set_operationcontent("Принято");
  tovTorg.set_acceptancedate("15.03.2024");
  Employee(*tovTorg.mutable_employee());
  AdditionalInfoId(*tovTorg.mutable_additionalinfoid());
  Signers(*tovTorg.mutable_signers());
  const auto tovTorgTitle = old::TovTorgBuyerTitle::FromProto(tovTorg);
  // Seven fields are set, but the mask has four bits (0, 2, 3 and 4), so not every field takes a
  // bit of its own.
  EXPECT_EQ(tovTorgTitle->presence, 0x1Du);
  EXPECT_EQ(tovTorgTitle->GetDocumentCreator(), "Покупатель");
  EXPECT_EQ(tovTorgTitle->GetAcceptanceDate().ToString(), "15.03.2024");
  // The full name joins surname and first name with a space; no patronymic was given and none is
  // appended.
  EXPECT_EQ(tovTorgTitle->GetEmployee()->GetFullName()->ToString(), "Сидоров Семён");
  // The other issuer was never set, yet the getter returns an empty part rather than null.
  EXPECT_TRUE(tovTorgTitle->GetOtherIssuer()->IsEmpty());
  EXPECT_EQ(tovTorgTitle->GetAdditionalInfo()->StructedAdditionalInfos.size(), 2u);
  ASSERT_EQ(tovTorgTitle->GetSigners().size(), 2u);
  // The first signer was given by reference, so the details come from the second.
  EXPECT_EQ(tovTorgTitle->GetSigners()[1]->GetSignerDetails()->FullName->Surname, "Петров");

  invoicing::UniversalTransferDocumentBuyerTitleInfo utd;
  utd.set_creator("Покупатель");
  utd.set_creatorbase("Доверенность");
  OtherIssuer(*utd.mutable_otherissuer());
  const auto utdTitle = old::UtdBuyerTitle::FromProto(utd);
  // Three fields are set but only bits 0 and 1 are present, so the other issuer adds no bit.
  EXPECT_EQ(utdTitle->presence, 0x3u);
  EXPECT_EQ(utdTitle->GetCreator(), "Покупатель");
  EXPECT_EQ(utdTitle->GetCreatorBase(), "Доверенность");
  EXPECT_EQ(utdTitle->GetOtherIssuer()->OrganizationName, "ООО Перевозчик");
  // An unset info id also reads as an empty part.
  EXPECT_TRUE(utdTitle->GetAdditionalInfoId()->IsEmpty());

  // The Act552 buyer's dates are read as UTC, the seller's as unspecified.
  invoicing::AcceptanceCertificate552BuyerTitleInfo act;
  act.set_operationcontent("Принято");
  act.set_acceptancedate("15.03.2024");
  const auto actTitle = old::Act552BuyerTitle::FromProto(act);
  // The two fields set take bits 4 and 5.
  EXPECT_EQ(actTitle->presence, 0x30u);
  EXPECT_EQ(actTitle->GetAcceptanceDate().kind, core::utils::DateTime::kUtc);
  EXPECT_EQ(old::Act552SellerTitle::FromProto(RichAct552())->GetDocumentDate().kind,
            core::utils::DateTime::kUnspecified);
}

TEST(NewerTitles, PresenceDecidesWhatIsSent) {
  invoicing::TovTorgSellerTitleInfo numberOnly;
  numberOnly.set_documentnumber("ТН-1");

  invoicing::TovTorgSellerTitleInfo emptyCurrency;
  emptyCurrency.set_currency("");

  // A model built in code with a transfer date and two waybills but no operation info. The case
  // below expects nothing at all to be written, so without the operation text the transfer info is
  // dropped along with everything in it.
  auto waybillsOnly = [] {
    auto title = old::TovTorgSellerTitle::Create();
    title->GetTransferInfo()->SetTransferDate(core::utils::DateTime("07.03.2024", 0));
    title->GetTransferInfo()->AddWaybill()->SetDocumentNumber("В-1");
    title->GetTransferInfo()->AddWaybill()->SetDocumentNumber("В-2");
    invoicing::TovTorgSellerTitleInfo message;
    title->ToProto(message);
    return Bytes(message);
  };

  invoicing::UniversalTransferDocumentSellerTitleInfo utdWaybill;
  utdWaybill.set_function(invoicing::Invoice);
  utdWaybill.mutable_transferinfo()->add_waybills()->set_documentnumber("В-3");

  invoicing::UniversalTransferDocumentSellerTitleInfo shipperOrganization;
  Organization(*shipperOrganization.mutable_shipper()->mutable_organizationinfo(), "Склад", organizations::LegalEntity);
  // Expected bytes: the UTD writes function Invoice and an explicit sameasseller false, although
  // the input had neither.
  auto shipperBack = shipperOrganization;
  shipperBack.set_function(invoicing::Invoice);
  shipperBack.mutable_shipper()->set_sameasseller(false);

  invoicing::UniversalTransferDocumentSellerTitleInfo functionOnly;
  functionOnly.set_function(invoicing::Invoice);
  invoicing::UniversalCorrectionDocumentSellerTitleInfo ucdFunctionOnly;
  ucdFunctionOnly.set_function(invoicing::Invoice);

  // An item without a tax rate is written back with NoVat, so the expected message adds it.
  invoicing::TovTorgSellerTitleInfo noTaxRate;
  noTaxRate.mutable_table()->add_items()->set_product("Гвозди");
  auto noTaxRateBack = noTaxRate;
  noTaxRateBack.mutable_table()->mutable_items(0)->set_taxrate(invoicing::NoVat);

  // Both parameters are taken by value; the message is a default instance, so the bytes hold only
  // what ToProto writes.
  auto created = [](auto title, auto message) {
    title->ToProto(message);
    return Bytes(message);
  };

  // A TovTorg or Act552 model with nothing set writes an empty message, while UTD and UCD models
  // always write function Invoice, even when read from an empty message.
  const struct {
    const char* name;
    std::string sent, expected;
  } cases[] = {
      {"a seller title from field 11 alone", Back<old::TovTorgSellerTitle>(numberOnly), Bytes(numberOnly)},
      {"a currency set to the empty text", Back<old::TovTorgSellerTitle>(emptyCurrency), Bytes(emptyCurrency)},
      {"waybills without an operation text", waybillsOnly(), ""},
      {"a UTD transfer information with one waybill", Back<old::UtdSellerTitle>(utdWaybill), Bytes(utdWaybill)},
      {"a shipper with only its organization", Back<old::UtdSellerTitle>(shipperOrganization), Bytes(shipperBack)},
      {"a UTD title without field 1", Back<old::UtdSellerTitle>(invoicing::UniversalTransferDocumentSellerTitleInfo()),
       Bytes(functionOnly)},
      {"a TovTorg item without a tax rate", Back<old::TovTorgSellerTitle>(noTaxRate), Bytes(noTaxRateBack)},
      {"a new TovTorg title", created(old::TovTorgSellerTitle::Create(), invoicing::TovTorgSellerTitleInfo()), ""},
      {"a new Act552 title",
       created(std::make_unique<old::Act552SellerTitle>(), invoicing::AcceptanceCertificate552SellerTitleInfo()), ""},
      {"a new UTD title", created(old::UtdSellerTitle::Create(), invoicing::UniversalTransferDocumentSellerTitleInfo()),
       Bytes(functionOnly)},
      {"a new UCD title",
       created(old::UcdSellerTitle::Create(), invoicing::UniversalCorrectionDocumentSellerTitleInfo()),
       Bytes(ucdFunctionOnly)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.sent, c.expected) << c.name;

  // Reading only the document number sets only its bit.
  EXPECT_EQ(old::TovTorgSellerTitle::FromProto(numberOnly)->presence, old::TovTorgSellerTitle::kDocumentNumber);
  // An empty UTD message still yields kFunction, which is why the function comes back as Invoice.
  EXPECT_EQ(old::UtdSellerTitle::FromProto(invoicing::UniversalTransferDocumentSellerTitleInfo())->presence,
            old::UtdSellerTitle::kFunction);
  const auto shipper = old::UtdSellerTitle::FromProto(shipperOrganization)->GetShipper();
  // The organization alone leaves the shipper reporting SameAsSeller as false and its mask as
  // kSameAsSeller only; the organization info takes no bit.
  EXPECT_FALSE(shipper->GetSameAsSeller());
  EXPECT_EQ(shipper->presence, old::part::Shipper::kSameAsSeller);
}

TEST(NewerTitles, Act552ReadsEighteenPercentByTheVatOfTheLine) {
  // For Percent_18 the model's tax-rate code depends on the line's VAT text, not on the rate
  // alone.
  const struct {
    const char* name;
    bool hasRate;
    int rate;
    bool hasVat;
    const char* vat;
    int expected;
  } cases[] = {
      {"18 % with a VAT of 0.00", true, invoicing::Percent_18, true, "0.00", 1},
      {"18 % without VAT", true, invoicing::Percent_18, false, "", 0},
      {"18 % with an empty VAT", true, invoicing::Percent_18, true, "", 0},
      {"18 % with a VAT of 18.5", true, invoicing::Percent_18, true, "18.5", 3},
      {"18 % with a tiny VAT", true, invoicing::Percent_18, true, "1e-16", 1},
      {"field 11 absent", false, 0, true, "0.00", 0},
      {"10 % with a VAT of 0.00", true, invoicing::Percent_10, true, "0.00", 2},
  };
  // Percent_18 with a VAT that parses to zero reads as 1, and with a non-zero VAT as 3; an absent
  // or empty VAT, or an absent rate, reads as 0. 1e-16 still reads as 1, so very small VATs count
  // as zero, and Percent_10 reads as 2.
  for (const auto& c : cases) {
    invoicing::AcceptanceCertificate552WorkItem message;
    if (c.hasRate) message.set_taxrate(static_cast<invoicing::TaxRate>(c.rate));
    if (c.hasVat) message.set_vat(c.vat);
    old::part::Act552WorkItem item;
    old::part::Act552WorkItem::FromProto(message, item);
    EXPECT_EQ(item.GetTaxRate(), c.expected) << c.name;
  }

  // A VAT that std::stod cannot parse, or that overflows a double, is not swallowed;
  // std::invalid_argument and std::out_of_range both derive from std::logic_error, and the texts
  // expected are those this standard library gives.
  for (const auto& [vat, what] : {std::pair{"НДС", "invalid stod argument"}, {"1e999", "stod argument out of range"}}) {
    invoicing::AcceptanceCertificate552WorkItem message;
    message.set_taxrate(invoicing::Percent_18);
    message.set_vat(vat);
    old::part::Act552WorkItem item;
    try {
      old::part::Act552WorkItem::FromProto(message, item);
      // Reaching this line means the bad VAT was accepted.
      ADD_FAILURE() << vat << " was read";
    } catch (const std::logic_error& error) {
      EXPECT_STREQ(error.what(), what);
    }
  }
}

TEST(NewerTitles, NumericSettersWriteTheFieldsDecimals) {
  old::part::TovTorgItem item;
  old::part::TovTorgTable table;
  old::part::Act552WorkItem work;
  old::part::Act552WorkDescription description;
  // The cases run in order on shared objects, so each setter overwrites the earlier value of the
  // same field. Each field keeps its own decimals: item quantity rounds to a whole number (100.7
  // gives 101), quantity in pack to three (2/3 gives 0.667), table total net and work price to
  // eleven, and work subtotal to two. Trailing zeros are trimmed, so 12.5 stays 12.5 and 100.0
  // becomes 100.
  const struct {
    std::function<void()> set;
    std::function<std::string()> get;
    const char* expected;
  } cases[] = {
      {[&] { item.SetQuantity(100.7); }, [&] { return item.GetQuantity(); }, "101"},
      {[&] { item.SetQuantity(100.0); }, [&] { return item.GetQuantity(); }, "100"},
      {[&] { item.SetQuantity(0.0); }, [&] { return item.GetQuantity(); }, "0"},
      {[&] { item.SetPrice(10.0); }, [&] { return item.GetPrice(); }, "10"},
      {[&] { item.SetGross(1.25); }, [&] { return item.GetGross(); }, "1.25"},
      {[&] { item.SetQuantityInPack(2.0 / 3); }, [&] { return item.GetQuantityInPack(); }, "0.667"},
      {[&] { item.SetVat(200.5); }, [&] { return item.GetVat(); }, "200.5"},
      {[&] { table.SetTotalQuantity(20.0); }, [&] { return table.GetTotalQuantity(); }, "20"},
      {[&] { table.SetTotalNet(1.0 / 3); }, [&] { return table.GetTotalNet(); }, "0.33333333333"},
      {[&] { work.SetPrice(1.0 / 3); }, [&] { return work.GetPrice(); }, "0.33333333333"},
      {[&] { work.SetPrice(12.5); }, [&] { return work.GetPrice(); }, "12.5"},
      {[&] { work.SetSubtotal(1.0 / 3); }, [&] { return work.GetSubtotal(); }, "0.33"},
      {[&] { description.SetTotalWithVatExcluded(1000.0); }, [&] { return description.GetTotalWithVatExcluded(); },
       "1000"},
  };
  for (const auto& c : cases) {
    c.set();
    EXPECT_EQ(c.get(), c.expected);
  }
  // Five distinct item fields were set, giving five bits (8, 9, 10, 13 and 16); the table's two
  // fields take bits 0 and 2, the work's two take bits 4 and 8, and the description's one field
  // takes bit 2.
  EXPECT_EQ(item.presence, 0x12700u);
  EXPECT_EQ(table.presence, 0x5u);
  EXPECT_EQ(work.presence, 0x110u);
  EXPECT_EQ(description.presence, 0x4u);
}

// The revision date and number take bits 0x800 and 0x1000; reading also sets kFunction, although
// the message has no function.
TEST(NewerTitles, UcdRevisionTakesBits0x800And0x1000) {
  invoicing::UniversalCorrectionDocumentSellerTitleInfo message;
  message.set_revisiondate("21.03.2024");
  auto title = old::UcdSellerTitle::FromProto(message);
  EXPECT_EQ(title->presence, old::UcdSellerTitle::kFunction | 0x800u);
  title->SetRevisionNumber("3");
  // SetRevisionNumber adds its bit, so ToProto then writes the number next to the date that was
  // read.
  EXPECT_EQ(title->presence, old::UcdSellerTitle::kFunction | 0x800u | 0x1000u);
  invoicing::UniversalCorrectionDocumentSellerTitleInfo back;
  title->ToProto(back);
  EXPECT_EQ(back.revisiondate(), "21.03.2024");
  EXPECT_TRUE(back.has_revisionnumber());
  EXPECT_EQ(back.revisionnumber(), "3");
}

// Codes the messages' enums lack fail before the generated setters see them,
// and leave the message as it was.
TEST(NewerTitles, CodesOutsideTheEnumsAreRefused) {
  const struct {
    const char* name;
    std::function<std::string()> write;
  } cases[] = {
      {"TovTorg tax rate",
       [] {
         old::part::TovTorgItem item;
         item.SetTaxRate(9);
         invoicing::TovTorgItem message;
         // The catch checks that the message is still empty, then rethrows so the loop below sees
         // the same error.
         try {
           item.ToProto(message);
         } catch (...) {
           EXPECT_EQ(Bytes(message), "");
           throw;
         }
         return Bytes(message);
       }},
      {"Act552 tax rate",
       [] {
         old::part::Act552WorkItem item;
         item.SetName("Монтаж");
         item.SetTaxRate(-1);
         invoicing::AcceptanceCertificate552WorkItem message;
         // The name was set first, yet the message must stay empty, so nothing is written before
         // the tax rate is refused.
         try {
           item.ToProto(message);
         } catch (...) {
           EXPECT_EQ(Bytes(message), "");
           throw;
         }
         return Bytes(message);
       }},
      {"UTD function",
       [] {
         auto title = old::UtdSellerTitle::Create();
         title->SetFunction(3);
         title->SetNumber("У-1");
         invoicing::UniversalTransferDocumentSellerTitleInfo message;
         // The number set before the bad function must not reach the message either.
         try {
           title->ToProto(message);
         } catch (...) {
           EXPECT_EQ(Bytes(message), "");
           throw;
         }
         return Bytes(message);
       }},
      {"UCD function",
       [] {
         auto title = old::UcdSellerTitle::Create();
         title->SetFunction(7);
         invoicing::UniversalCorrectionDocumentSellerTitleInfo message;
         // Here and for the item mark, only the error is checked, not what the message holds.
         title->ToProto(message);
         return Bytes(message);
       }},
      {"UTD item mark",
       [] {
         auto title = old::UtdSellerTitle::Create();
         // Item mark 6 has no counterpart in the message enum.
         title->GetInvoiceTable()->AddItem()->SetItemMark(6);
         invoicing::UniversalTransferDocumentSellerTitleInfo message;
         title->ToProto(message);
         return Bytes(message);
       }},
  };
  for (const auto& c : cases) {
    try {
      c.write();
      ADD_FAILURE() << c.name << " was written";
    } catch (const Exception& error) {
      // Every case must raise Exception with the code E_UNSUPPORTED_ENUM_VALUE as its text; an
      // exception of any other type escapes the loop and fails the test.
      EXPECT_STREQ("E_UNSUPPORTED_ENUM_VALUE", error.what()) << c.name;
    }
  }
}

}  // namespace
