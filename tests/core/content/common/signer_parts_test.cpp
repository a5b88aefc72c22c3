// Extended signers of the newer titles and their details: by reference or by
// details, the defaults that a message without enums keeps, and the values
// that no enum of the message has.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/content/common/extended_signer.h"
#include "core/content/common/extended_signer_details.h"
#include "foundation/core/utils/exception/exception.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace {

using core::utils::exception::Exception;
using core::zendra::content::common::ExtendedSigner;
using core::zendra::content::common::ExtendedSignerDetails;
namespace signers = Zendra::Api::Proto::Invoicing::Signers;

// The error's code name and the details after its message, or "no error".
std::string Failure(const std::function<void()>& work) {
  try {
    work();
  } catch (const Exception& error) {
    const auto& message = error.message;
    // The text after the first line break of the message is the rejected value, for example 7 for
    // a status of 7. This relies on the message holding a line break, as these exceptions'
    // messages do.
    return std::string(error.what()) + " " + std::string(message.begin() + message.find(u'\n') + 1, message.end());
  }
  return "no error";
}

// A filled box id or thumbprint sends the signer by reference, so the details are not sent, even
// with a job title set.
TEST(ExtendedSigner, ToProtoGoesByReferenceWhenEitherTextIsFilled) {
  struct Case {
    const char* name;
    std::function<void(ExtendedSigner&)> fill;
    // Which of the two reference fields the message should hold, and their expected texts.
    bool boxId, thumbprint;
    std::string box, print;
  } cases[] = {
      {"box only", [](ExtendedSigner& s) { s.SetBoxId("box-1"); }, true, false, "box-1", ""},
      {"thumbprint only", [](ExtendedSigner& s) { s.SetCertificateThumbprint("AB12"); }, false, true, "", "AB12"},
      {"empty box with its bit", [](ExtendedSigner& s) { s.SetBoxId(""), s.SetCertificateThumbprint("AB12"); }, true,
       true, "", "AB12"},
      // A text filled without its setter is a reference, but only bits are sent.
      {"text without bit", [](ExtendedSigner& s) { s.BoxId = "box-2"; }, false, false, "", ""},
  };
  for (const auto& c : cases) {
    ExtendedSigner signer;
    // A job title is set in every case, so the missing details show that the reference path was
    // chosen over non-empty details.
    signer.GetSignerDetails()->SetJobTitle("Директор");
    c.fill(signer);
    signers::ExtendedSigner message;
    signer.ToProto(message);
    EXPECT_EQ(c.boxId, message.has_boxid()) << c.name;
    EXPECT_EQ(c.thumbprint, message.has_certificatethumbprint()) << c.name;
    EXPECT_EQ(c.box, message.boxid()) << c.name;
    EXPECT_EQ(c.print, message.certificatethumbprint()) << c.name;
    EXPECT_FALSE(message.has_signerdetails()) << c.name;
  }
}

// With both texts empty the details are sent, and the box id bit alone is not. The default enums
// are written as individual entity, invoice signer and seller employee.
TEST(ExtendedSigner, ToProtoGoesByDetailsWhenBothTextsAreEmpty) {
  ExtendedSigner signer;
  signer.SetBoxId("");  // bit set, text empty: still by details
  signer.GetSignerDetails()->GetFullName()->SetSurname("Иванов");
  signer.GetSignerDetails()->SetInn("");
  signers::ExtendedSigner message;
  signer.ToProto(message);
  EXPECT_FALSE(message.has_boxid());
  EXPECT_FALSE(message.has_certificatethumbprint());
  ASSERT_TRUE(message.has_signerdetails());
  const auto& details = message.signerdetails();
  EXPECT_EQ("Иванов", details.surname());
  EXPECT_FALSE(details.has_firstname());
  // An engaged empty INN is sent, while the job title, never set, stays out.
  EXPECT_TRUE(details.has_inn());
  EXPECT_FALSE(details.has_jobtitle());
  EXPECT_EQ(signers::IndividualEntity, details.signertype());
  EXPECT_EQ(signers::InvoiceSigner, details.powers());
  EXPECT_TRUE(details.has_powers());
  EXPECT_EQ(signers::SellerEmployee, details.status());

  // Status 7 has no enum value, so the write fails naming 7, and no details are added to the
  // target.
  signer.GetSignerDetails()->SetStatus(7);
  signers::ExtendedSigner rejected;
  EXPECT_EQ("E_UNSUPPORTED_ENUM_VALUE 7", Failure([&] { signer.ToProto(rejected); }));
  EXPECT_FALSE(rejected.has_signerdetails());
}

// FromProto copies each text as present or absent. When the message lacks the enums, it keeps 2, 0
// and 1 for type, powers and status.
TEST(ExtendedSignerDetails, MessageWithoutEnumsKeepsTheDefaultsAndTheRestIsCopied) {
  signers::ExtendedSignerDetails message;
  message.set_surname("Иванов");
  message.set_firstname("");
  message.set_jobtitle("Бухгалтер");
  message.set_inn("770000000001");
  message.set_registrationcertificate("св-во 1");
  message.set_organizationname("ООО Ромашка");
  message.set_signerinfo("иное");
  message.set_powersbase("устав");
  message.set_organizationpowersbase("доверенность");
  const auto details = ExtendedSignerDetails::FromProto(message);
  EXPECT_EQ(2, details->GetSignerType());
  EXPECT_EQ(0, details->GetPowers());
  EXPECT_EQ(1, details->GetStatus());
  EXPECT_EQ("Иванов", details->GetFullName()->Surname);
  EXPECT_EQ("", details->GetFullName()->FirstName);
  // A patronymic never set stays unengaged, while the empty first name is engaged.
  EXPECT_FALSE(details->GetFullName()->Patronymic);
  EXPECT_EQ("Бухгалтер", details->GetJobTitle());
  EXPECT_EQ("770000000001", details->GetInn());
  EXPECT_EQ("св-во 1", details->GetRegistrationCertificate());
  EXPECT_EQ("ООО Ромашка", details->GetOrganizationName());
  EXPECT_EQ("иное", details->GetSignerInfo());
  EXPECT_EQ("устав", details->GetPowersBase());
  EXPECT_EQ("доверенность", details->GetOrganizationPowersBase());

  // Present enums are taken, -1 included.
  message.set_signertype(signers::PhysicalPerson);
  message.set_powers(signers::SignerPowersUnspecified);
  message.set_status(signers::InformationCreatorBuyerEmployee);
  const auto set = ExtendedSignerDetails::FromProto(message);
  EXPECT_EQ(3, set->GetSignerType());
  EXPECT_EQ(-1, set->GetPowers());
  EXPECT_EQ(6, set->GetStatus());
}

// ToPostProto leaves out the surname, INN and organization name. It writes the other texts that
// have bits, the empty job title included, and maps the integer enums, so type 1 becomes
// LegalEntity and status 4 becomes AuthorizedPerson.
TEST(ExtendedSignerDetails, ToPostProtoSendsTheSignerButNotItsNameOrOrganization) {
  ExtendedSignerDetails details;
  details.GetFullName()->SetSurname("Иванов");
  details.SetInn("770000000001");
  details.SetOrganizationName("ООО Ромашка");
  details.SetJobTitle("");
  details.SetSignerInfo("иное");
  details.SetOrganizationPowersBase("доверенность");
  details.SetSignerType(1);
  details.SetPowers(29);
  details.SetStatus(4);
  signers::ExtendedSignerDetailsToPost message;
  details.ToPostProto(message);

  signers::ExtendedSignerDetailsToPost expected;
  expected.set_jobtitle("");
  expected.set_signerinfo("иное");
  expected.set_organizationpowersbase("доверенность");
  expected.set_signertype(signers::LegalEntity);
  expected.set_powers(signers::PersonOtherPower);
  expected.set_status(signers::AuthorizedPerson);
  EXPECT_EQ(expected.SerializePartialAsString(), message.SerializePartialAsString());

  struct Case {
    const char* name;
    std::function<void(ExtendedSignerDetails&)> spoil;
    const char* failure;
  } cases[] = {
      {"type 0", [](ExtendedSignerDetails& d) { d.SetSignerType(0); }, "E_UNSUPPORTED_ENUM_VALUE 0"},
      {"powers 9", [](ExtendedSignerDetails& d) { d.SetPowers(9); }, "E_UNSUPPORTED_ENUM_VALUE 9"},
      {"status -2", [](ExtendedSignerDetails& d) { d.SetStatus(-2); }, "E_UNSUPPORTED_ENUM_VALUE -2"},
  };
  for (const auto& c : cases) {
    // Each case spoils its own copy, so one bad value at a time is tested against otherwise valid
    // details.
    ExtendedSignerDetails spoiled = details;
    c.spoil(spoiled);
    signers::ExtendedSignerDetailsToPost untouched;
    EXPECT_EQ(c.failure, Failure([&] { spoiled.ToPostProto(untouched); })) << c.name;
    // The failed write leaves no field in the target, so none of the valid texts gets through.
    EXPECT_EQ("", untouched.SerializePartialAsString()) << c.name;
  }
}

// FromProto sets a bit for each reference text present in the message, even an empty one. It
// replaces the details object with one read from the message.
TEST(ExtendedSigner, FromProtoSetsTheBitsOfPresentTextsAndReplacesTheDetails) {
  signers::ExtendedSigner message;
  message.set_certificatethumbprint("");
  message.mutable_signerdetails()->set_surname("Петров");
  ExtendedSigner signer;
  const auto before = signer.GetSignerDetails();
  ExtendedSigner::FromProto(message, signer);
  EXPECT_EQ(ExtendedSigner::kCertificateThumbprint, signer.presence);
  // The details pointer changes, so holders of the old details do not see the new ones.
  EXPECT_NE(before, signer.GetSignerDetails());
  EXPECT_EQ("Петров", signer.GetSignerDetails()->GetFullName()->Surname);

  ExtendedSigner keeps;
  const auto own = keeps.GetSignerDetails();
  // A message without details keeps the signer's own details object and sets no bits.
  ExtendedSigner::FromProto(signers::ExtendedSigner(), keeps);
  EXPECT_EQ(own, keeps.GetSignerDetails());
  EXPECT_EQ(0u, keeps.presence);
}

}  // namespace
