// Organization details in both forms, powers of attorney, payment documents
// and additional information, with their messages.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/content/common/additional_info.h"
#include "core/content/common/attorney.h"
#include "core/content/common/extended_organization_info.h"
#include "core/content/common/organization_info.h"
#include "core/content/common/payment_document.h"
#include "foundation/core/utils/datetime.h"
#include "foundation/core/utils/exception/exception.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/organizations/organizations.pb.h"

namespace {

using core::utils::DateTime;
using core::utils::exception::Exception;
using namespace core::zendra::content::old::part;
namespace invoicing = Zendra::Api::Proto::Invoicing;
namespace organizations = Zendra::Api::Proto::Invoicing::Organizations;

// ToProto copies each filled text and always writes the sole proprietor flag. For a sole
// proprietor it leaves out Kpp and Okopf.
TEST(OrganizationInfo, ToProtoWritesFilledTextsAndDropsLegalEntityCodesOfASoleProprietor) {
  OrganizationInfo info;
  info.Name = "ООО Ромашка";
  info.Inn = "7700000001";
  info.Kpp = "770001001";
  info.Okopf = "12300";
  info.Okpo = "1234";
  info.Okdp = "5678";
  info.Phone = "+7 495";
  info.Fax = "+7 499";
  info.BankAccountNumber = "40702";
  info.BankName = "Банк";
  info.BankId = "044525";
  info.Department = "Склад";
  info.FnsParticipantId = "2BM-1";
  // A city alone becomes the one domestic part of the written address.
  info.Address->city = "Москва";
  invoicing::OrganizationInfo message;
  info.ToProto(message);
  invoicing::OrganizationInfo expected;
  expected.set_name("ООО Ромашка");
  expected.set_inn("7700000001");
  expected.set_kpp("770001001");
  expected.mutable_address()->mutable_russianaddress()->set_city("Москва");
  expected.set_issoleproprietor(false);
  expected.set_okopf("12300");
  expected.set_okpo("1234");
  expected.set_okdp("5678");
  expected.set_phone("+7 495");
  expected.set_fax("+7 499");
  expected.set_bankaccountnumber("40702");
  expected.set_bankname("Банк");
  expected.set_bankid("044525");
  expected.set_department("Склад");
  expected.set_fnsparticipantid("2BM-1");
  // Comparing partial serializations checks the exact set of present fields as well as their
  // values, so an extra or a missing field fails.
  EXPECT_EQ(expected.SerializePartialAsString(), message.SerializePartialAsString());

  info.IsSoleProprietor = true;
  invoicing::OrganizationInfo sole;
  info.ToProto(sole);
  EXPECT_FALSE(sole.has_kpp());
  EXPECT_FALSE(sole.has_okopf());
  EXPECT_TRUE(sole.issoleproprietor());
}

// Department, Okdp and the participant id do not count for IsEmpty, yet ToProto still writes
// Department and Okdp.
TEST(OrganizationInfo, DepartmentAndOkdpAloneCountAsEmptyYetAreWritten) {
  OrganizationInfo info;
  EXPECT_TRUE(info.IsEmpty());
  info.Department = "Склад";
  info.Okdp = "5678";
  info.FnsParticipantId = "2BM-1";
  EXPECT_TRUE(info.IsEmpty());
  // An empty participant id is not sent, so the expectation holds only the two texts and the flag.
  info.FnsParticipantId.clear();
  invoicing::OrganizationInfo message;
  info.ToProto(message);
  invoicing::OrganizationInfo expected;
  expected.set_okdp("5678");
  expected.set_department("Склад");
  expected.set_issoleproprietor(false);
  EXPECT_EQ(expected.SerializePartialAsString(), message.SerializePartialAsString());

  // A legal entity's Kpp counts, a sole proprietor's does not.
  OrganizationInfo kpp;
  // IsEmpty ignores Kpp for a sole proprietor, just as ToProto drops it.
  kpp.Kpp = "770001001";
  EXPECT_FALSE(kpp.IsEmpty());
  kpp.IsSoleProprietor = true;
  EXPECT_TRUE(kpp.IsEmpty());
}

// Sets every field, some to empty strings, so a round trip can show that empty texts stay present
// rather than being dropped.
organizations::ExtendedOrganizationInfo RichExtendedOrganization() {
  organizations::ExtendedOrganizationInfo message;
  message.set_boxid("box-1");
  message.set_name("ИП Петров");
  message.set_inn("770000000001");
  message.set_kpp("");
  message.mutable_address()->mutable_foreignaddress()->set_countrycode("498");
  message.set_fnsparticipantid("2BM-1");
  // IndividualEntity reads back as type 2 in the test below.
  message.set_type(organizations::IndividualEntity);
  message.set_okopf("1");
  message.set_okpo("2");
  message.set_okdp("3");
  message.set_phone("4");
  message.set_email("");
  message.set_correspondentaccount("5");
  message.set_bankaccountnumber("6");
  message.set_bankname("7");
  message.set_bankid("8");
  message.set_department("9");
  message.set_additionalinfo("10");
  message.set_organizationorpersoninfo("11");
  message.set_individualentityregistrationcertificate("12");
  return message;
}

TEST(ExtendedOrganizationInfo, EveryFieldOfTheMessageTravelsBothWays) {
  const auto message = RichExtendedOrganization();
  ExtendedOrganizationInfo info;
  ExtendedOrganizationInfo::FromProto(message, info);
  // FromProto sets a presence bit for each field the message has, empty ones included. The mask
  // pinned here is the one this fully set message yields.
  EXPECT_EQ(0x7ffffu, info.presence);
  EXPECT_EQ("ИП Петров", info.GetName());
  EXPECT_EQ("", info.GetEmail());
  EXPECT_EQ(2, info.GetType());
  EXPECT_TRUE(info.GetAddress()->isForeign);
  EXPECT_EQ("12", info.GetIndividualEntityRegistrationCertificate());
  organizations::ExtendedOrganizationInfo back;
  info.ToProto(back);
  // Writing back gives the same bytes, so ToProto writes exactly the fields whose bits are set,
  // empty texts among them.
  EXPECT_EQ(message.SerializePartialAsString(), back.SerializePartialAsString());
}

// A default info is empty yet reports type 2. Setting Email through its setter, even to empty
// text, sets a bit and makes it non-empty.
TEST(ExtendedOrganizationInfo, SettersSetBitsAndTheTypeIsAlwaysWritten) {
  ExtendedOrganizationInfo info;
  EXPECT_TRUE(info.IsEmpty());
  EXPECT_EQ(2, info.GetType());
  info.SetEmail("");
  EXPECT_FALSE(info.IsEmpty());
  // Assigning the field directly sets no bit, so the name is not written, since ToProto goes by
  // bits and not by text.
  info.Name = "без бита";
  organizations::ExtendedOrganizationInfo message;
  // The type is written although no setter touched it, with the default 2 sent as
  // IndividualEntity.
  info.ToProto(message);
  organizations::ExtendedOrganizationInfo expected;
  expected.set_type(organizations::IndividualEntity);
  expected.set_email("");
  EXPECT_EQ(expected.SerializePartialAsString(), message.SerializePartialAsString());

  // A message without a type gives LegalEntity, with its bit.
  ExtendedOrganizationInfo read;
  ExtendedOrganizationInfo::FromProto(organizations::ExtendedOrganizationInfo(), read);
  EXPECT_EQ(1, read.GetType());
  EXPECT_EQ(ExtendedOrganizationInfo::kType, read.presence);
  // The type bit alone makes the read info non-empty, unlike the default info, whose type has no
  // bit.
  EXPECT_FALSE(read.IsEmpty());

  // Type 0 has no enum value in the message, so ToProto throws. what() gives the code name, and
  // the message is the error text, a line break, then the rejected value.
  info.SetType(0);
  organizations::ExtendedOrganizationInfo untouched;
  try {
    info.ToProto(untouched);
    ADD_FAILURE() << "type 0 was written";
  } catch (const Exception& error) {
    EXPECT_STREQ("E_UNSUPPORTED_ENUM_VALUE", error.what());
    EXPECT_EQ(u"Неверное значение перечисления\n0", error.message);
  }
  // The failed write leaves no field behind in the target.
  EXPECT_EQ("", untouched.SerializePartialAsString());
}

// SetDate alone makes the attorney non-empty. ToProto writes the date as dd.MM.yyyy text, keeps
// the engaged empty issuer info, and writes the issuer because its job title is set, while the
// untouched recipient is left out.
TEST(Attorney, ToProtoWritesTheDateAsTextAndOnlyFilledOfficials) {
  Attorney attorney;
  EXPECT_TRUE(attorney.IsEmpty());
  attorney.SetDate(DateTime("05.03.2024", DateTime::kUnspecified));
  EXPECT_FALSE(attorney.IsEmpty());
  attorney.SetNumber("Д-1");
  attorney.SetIssuerOrganizationName("ООО Ромашка");
  attorney.SetIssuerAdditionalInfo("");
  attorney.SetRecipientAdditionalInfo("паспорт");
  attorney.GetIssuer()->SetJobTitle("Директор");
  invoicing::Attorney message;
  attorney.ToProto(message);
  invoicing::Attorney expected;
  expected.set_date("05.03.2024");
  expected.set_number("Д-1");
  expected.set_issuerorganizationname("ООО Ромашка");
  expected.mutable_issuer()->set_jobtitle("Директор");
  expected.set_issueradditionalinfo("");
  expected.set_recipientadditionalinfo("паспорт");
  EXPECT_EQ(expected.SerializePartialAsString(), message.SerializePartialAsString());

  // An engaged empty surname is enough for the recipient to count and be written, while the date
  // and the issuer stay out.
  Attorney recipientOnly;
  recipientOnly.GetRecipient()->FullName->SetSurname("");
  EXPECT_FALSE(recipientOnly.IsEmpty());
  invoicing::Attorney only;
  recipientOnly.ToProto(only);
  EXPECT_FALSE(only.has_date());
  EXPECT_FALSE(only.has_issuer());
  ASSERT_TRUE(only.has_recipient());
  EXPECT_TRUE(only.recipient().has_surname());
}

// FromProto accepts both dd.MM.yyyy and ISO dates, and a missing date reads as 01.01.0001. It
// replaces Number even when the field is missing, so old is never kept.
TEST(PaymentDocument, MissingFieldsReadAsEmptyAndEmptyOnesAreNotSent) {
  struct Case {
    const char* date;  // nullptr: the field is missing
    const char* number;
    std::string shown;
  } cases[] = {
      {nullptr, "12", "01.01.0001"},
      {"31.12.2023", nullptr, "31.12.2023"},
      {"2024-02-29", "П-7", "29.02.2024"},
      {"01.01.1969", "8", "01.01.1969"},
  };
  for (const auto& c : cases) {
    invoicing::PaymentDocumentInfo message;
    if (c.date) message.set_date(c.date);
    if (c.number) message.set_number(c.number);
    PaymentDocument document;
    document.Number = "old";
    PaymentDocument::FromProto(message, document);
    EXPECT_EQ(c.shown, document.Date.ToString()) << c.shown;
    EXPECT_EQ(c.number ? c.number : "", document.Number) << c.shown;
    invoicing::PaymentDocumentInfo back;
    document.ToProto(back);
    // Years before 1970 are empty dates and are not sent.
    const bool dated = c.date && std::string(c.date) != "01.01.1969";
    EXPECT_EQ(dated, back.has_date()) << c.shown;
    if (dated) {
      EXPECT_EQ(c.shown, back.date());
    }
    // A number is sent exactly when the message had one, so an empty number from a missing field
    // stays unsent.
    EXPECT_EQ(c.number != nullptr, back.has_number()) << c.shown;
  }
}

// Each AddStructedAdditionalInfo appends a pair and returns it, so the returned handles are the
// entries in the list. Adding pairs sets no presence bit.
TEST(StructedAdditionalInfo, PairsAreAddedInOrderAndEmptyTextsStayOut) {
  AdditionalInfoId id;
  const auto first = id.AddStructedAdditionalInfo();
  const auto second = id.AddStructedAdditionalInfo();
  ASSERT_EQ(2u, id.StructedAdditionalInfos.size());
  EXPECT_EQ(first, id.StructedAdditionalInfos[0]);
  EXPECT_EQ(second, id.StructedAdditionalInfos[1]);
  EXPECT_EQ(0u, id.presence);
  // Empty text given to the setter still sets its bit.
  id.SetInfoFileId("");
  EXPECT_EQ(AdditionalInfoId::kInfoFileId, id.presence);

  invoicing::AdditionalInfo message;
  message.set_key("ключ");
  // A missing value reads as empty and is not written back, so the key-only message round trips
  // byte for byte.
  StructedAdditionalInfo::FromProto(message, *first);
  EXPECT_EQ("ключ", first->Key);
  EXPECT_EQ("", first->Value);
  invoicing::AdditionalInfo back;
  first->ToProto(back);
  EXPECT_EQ(message.SerializePartialAsString(), back.SerializePartialAsString());
}

}  // namespace
