/*
 * Tests the shared content parts that documents build on. They cover how a full name joins and
 * splits its three optional parts, which fields an official and a signer write to their messages,
 * and how an address is read from and written back to its message. A signer comes either from an
 * INN alone, which fills placeholder official details, or from a certificate issued by the test CA
 * fixture, whose subject supplies the name and the title. Most tests use fresh objects. The signer
 * tests share the fixture's CA and the last certificate it issued.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "core/content/common/address.h"
#include "core/content/common/full_name.h"
#include "core/content/common/official.h"
#include "core/content/common/signer.h"
#include "crypto/certificate.h"
#include "support/cert_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

using core::zendra::content::common::Address;
using core::zendra::content::common::FullName;
using core::zendra::content::common::Official;
using core::zendra::content::common::Signer;
using Part = std::optional<std::string>;

// A nullopt part stays unengaged, while an empty string engages the part with no text, and the
// tests below show that the two behave differently.
FullName Name(Part surname, Part first, Part patronymic) {
  FullName name;
  name.Surname = std::move(surname);
  name.FirstName = std::move(first);
  name.Patronymic = std::move(patronymic);
  return name;
}

// The surname is written as is, and the first name and the patronymic each add a leading blank
// when engaged. So an engaged empty part still adds a blank: Петров with two empty parts gives
// Петров followed by two blanks.
TEST(FullName, ToStringJoinsEngagedPartsWithoutTrimming) {
  struct Case {
    FullName name;
    std::string text;
  } cases[] = {
      {Name("Петров", std::nullopt, std::nullopt), "Петров"},
      {Name(std::nullopt, "Пётр", std::nullopt), " Пётр"},
      {Name(std::nullopt, std::nullopt, std::nullopt), ""},
      {Name("Петров", "", ""), "Петров  "},
      {Name("Петров", std::nullopt, "Петрович"), "Петров Петрович"},
      {Name("Петров", "Пётр", "Петрович"), "Петров Пётр Петрович"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.name.ToString(), c.text) << c.text;
}

// FromText cuts the text at each single blank into at most three parts and drops the rest. Two
// adjacent blanks give an engaged empty part, parts past the end of the text stay unengaged, and
// only the empty text yields an empty name.
TEST(FullName, FromTextSplitsAtEverySingleBlank) {
  struct Case {
    std::string text;
    Part surname, first, patronymic;
  } cases[] = {
      {"Петров Пётр Петрович Лишний", "Петров", "Пётр", "Петрович"},
      {"Петров", "Петров", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"Петров  Петрович", "Петров", "", "Петрович"},
      {" Пётр", "", "Пётр", std::nullopt},
  };
  for (const auto& c : cases) {
    // The result is dereferenced with no check, even for empty text.
    auto name = FullName::FromText(c.text);
    EXPECT_EQ(name->Surname, c.surname) << c.text;
    EXPECT_EQ(name->FirstName, c.first) << c.text;
    EXPECT_EQ(name->Patronymic, c.patronymic) << c.text;
    EXPECT_EQ(name->IsEmpty(), c.text.empty()) << c.text;
  }
}

// Unlike FromText, FromProto engages the first name and the patronymic even when the message
// leaves them unset, so the name prints with two trailing blanks.
TEST(FullName, FromProtoEngagesAllThreeParts) {
  Zendra::Api::Proto::FullName message;
  message.set_lastname("Петров");
  auto name = FullName::FromProto(message);
  EXPECT_FALSE(name->IsEmpty());
  EXPECT_EQ(name->FirstName, "");
  EXPECT_EQ(name->Patronymic, "");
  EXPECT_EQ(name->ToString(), "Петров  ");
}

// The official starts empty. An engaged empty patronymic is written as a present field, while the
// unset first name and job title are left out.
TEST(Official, ToProtoWritesOnlyEngagedFields) {
  Official official;
  EXPECT_TRUE(official.IsEmpty());
  official.FullName->SetSurname("Петров");
  official.FullName->SetPatronymic("");
  Zendra::Api::Proto::Invoicing::Official message;
  official.ToProto(message);
  EXPECT_TRUE(message.has_surname());
  EXPECT_FALSE(message.has_firstname());
  EXPECT_TRUE(message.has_patronymic());
  EXPECT_FALSE(message.has_jobtitle());
}

// Issues certificates whose subject holds a fixed name, split into surname and given names, plus a
// title when one is given.
class SignerTest : public ::testing::Test {
 protected:
  std::shared_ptr<core::utils::crypto::Certificate> Certificate(std::optional<std::string> title) {
    std::vector<ztest::NameAttribute> subject = {{ztest::oid::kCommonName, "Сидоров Семён Семёнович"},
                                                 {ztest::oid::kSurname, "Сидоров"},
                                                 {ztest::oid::kGivenName, "Семён Семёнович"}};
    if (title) subject.push_back({ztest::oid::kTitle, *title});
    // The issued certificate stays in the fixture, so a test can compare the bytes a signer sends
    // with the DER it was built from. Each call replaces it.
    issued = ca.Issue(ztest::Order(subject));
    return std::make_shared<core::utils::crypto::Certificate>(issued.der.data(), issued.der.size());
  }

  ztest::TestCa ca;
  ztest::IssuedCertificate issued;
};

// A 12-character INN marks a sole proprietor and a 10-character one does not. Without a
// certificate the official gets a fixed job title and the placeholder name.
TEST_F(SignerTest, FromInnMarksSoleProprietorsAndOwnsItsName) {
  Signer legal("7700000001");
  Signer person("770000000001");
  EXPECT_EQ(legal.IsSoleProprietor, false);
  EXPECT_EQ(person.IsSoleProprietor, true);
  EXPECT_EQ(legal.Inn, "7700000001");
  EXPECT_EQ(legal.Official->JobTitle, "Тестовая должность");
  EXPECT_EQ(legal.Official->FullName->ToString(),
            core::zendra::content::common::PlaceholderFullName().ToString());

  // Editing one default signer's name leaves the others and the placeholder alone.
  const std::string placeholder = core::zendra::content::common::PlaceholderOfficial().FullName->ToString();
  // This change must not reach person or the shared placeholder. That shows each default signer
  // holds a name of its own.
  legal.Official->FullName->SetSurname("Другой");
  EXPECT_EQ(person.Official->FullName->ToString(), placeholder);
  EXPECT_EQ(core::zendra::content::common::PlaceholderOfficial().FullName->ToString(), placeholder);
}

// The job title comes from the certificate's title, or is a dash when there is none. For a
// 12-character INN it is a fixed sole proprietor text whatever the certificate says. The name
// comes from the certificate subject.
TEST_F(SignerTest, FromCertificateTakesSubjectAndJobTitle) {
  struct Case {
    std::optional<std::string> title;
    std::string inn;
    std::string jobTitle;
  } cases[] = {
      {"Директор", "7700000001", "Директор"},
      {std::nullopt, "7700000001", "-"},
      {"Директор", "770000000001", "индивидуальный предприниматель"},
  };
  for (const auto& c : cases) {
    Signer signer(Certificate(c.title), c.inn);
    EXPECT_EQ(signer.Official->JobTitle, c.jobTitle) << c.inn;
    EXPECT_EQ(signer.Official->FullName->ToString(), "Сидоров Семён Семёнович") << c.inn;
    EXPECT_EQ(signer.IsSoleProprietor, c.inn.size() == 12) << c.inn;
  }
}

// With a certificate, ToProto sends only its DER bytes, and details such as the registration
// certificate set here are left out.
TEST_F(SignerTest, ToProtoSendsOnlyTheCertificateBytesWhenThereIsOne) {
  Signer signer(Certificate("Директор"), "7700000001");
  signer.SetSoleProprietorRegistrationCertificate("свидетельство");
  Zendra::Api::Proto::Invoicing::Signer message;
  signer.ToProto(message);
  EXPECT_EQ(message.signercertificate(), std::string(issued.der.begin(), issued.der.end()));
  EXPECT_FALSE(message.has_signerdetails());
}

// Without a certificate the details are sent instead, and an engaged empty registration
// certificate still counts as present.
TEST_F(SignerTest, ToProtoWithoutCertificateSendsTheDetails) {
  Signer signer("770000000001");
  signer.SetSoleProprietorRegistrationCertificate("");
  Zendra::Api::Proto::Invoicing::Signer message;
  signer.ToProto(message);
  EXPECT_FALSE(message.has_signercertificate());
  const auto& details = message.signerdetails();
  EXPECT_EQ(details.inn(), "770000000001");
  EXPECT_TRUE(details.has_soleproprietorregistrationcertificate());
  EXPECT_EQ(details.surname(), *core::zendra::content::common::PlaceholderFullName().Surname);
  EXPECT_EQ(details.jobtitle(), "Тестовая должность");

  // Setting the sole proprietor flag, even to false, makes a default signer non-empty. So IsEmpty
  // tracks whether the flag was set, not its value.
  Signer empty;
  EXPECT_TRUE(empty.IsEmpty());
  empty.SetIsSoleProprietor(false);
  EXPECT_FALSE(empty.IsEmpty());
}

// Reading the message and writing it back gives the same bytes, so every part set here, the code
// included, travels both ways.
TEST(Address, RoundTripsThroughTheOrganizationMessage) {
  Zendra::Api::Proto::Address russian;
  russian.set_addresscode("code");
  auto& parts = *russian.mutable_russianaddress();
  parts.set_zipcode("622000");
  parts.set_regioncode("66");
  parts.set_city("Нижний Тагил");
  parts.set_street("Садовая");
  parts.set_building("5");
  parts.set_apartment("12");

  auto address = Address::FromProto(russian);
  EXPECT_FALSE(address->isForeign);
  EXPECT_EQ(address->city, "Нижний Тагил");
  EXPECT_EQ(address->AddressCode, "code");
  Zendra::Api::Proto::Address back;
  address->ToProto(back);
  EXPECT_EQ(back.SerializeAsString(), russian.SerializeAsString());

  // When a message carries both forms, the foreign one wins. The domestic parts are neither read
  // nor written back.
  Zendra::Api::Proto::Address both = russian;
  both.mutable_foreignaddress()->set_countrycode("498");
  both.mutable_foreignaddress()->set_addresstext("Кишинев");
  auto foreign = Address::FromProto(both);
  EXPECT_TRUE(foreign->isForeign);
  EXPECT_EQ(foreign->CountryCode, "498");
  EXPECT_TRUE(foreign->city.empty());
  Zendra::Api::Proto::Address foreignBack;
  foreign->ToProto(foreignBack);
  EXPECT_FALSE(foreignBack.has_russianaddress());
  EXPECT_EQ(foreignBack.foreignaddress().addresstext(), "Кишинев");
}

// Free text counts for IsEmpty but has no field in the message. ToProto still writes an empty
// domestic part, and leaves out the empty address code.
TEST(Address, FreeTextAloneIsNotEmptyButIsNotSent) {
  Address address;
  EXPECT_TRUE(address.IsEmpty());
  address.FreeAddressText = "где-то";
  EXPECT_FALSE(address.IsEmpty());
  Zendra::Api::Proto::Address message;
  address.ToProto(message);
  EXPECT_TRUE(message.has_russianaddress());
  EXPECT_EQ(message.russianaddress().ByteSizeLong(), 0u);
  EXPECT_FALSE(message.has_addresscode());

  // An empty message reads as an empty address.
  Address codeOnly = *Address::FromProto(Zendra::Api::Proto::Address());
  EXPECT_TRUE(codeOnly.IsEmpty());
}

}  // namespace
