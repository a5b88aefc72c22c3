// The administration tools and the extended signer objects as a host script
// uses them, late-bound: made by the box for an administrator only, each
// member one request for a certificate view.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/content/common/extended_signer.h"
#include "objects/poa/extended_signer.h"
#include "support/foreign_dispatch.h"
#include "tests/objects/tasks/admin_fixtures.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace {

using admin_test::U16;
using test_support::Reply;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace signers = Zendra::Api::Proto::Invoicing::Signers;

// A non-administrator is refused by the box itself: the error names Box.CreateAdminTools as its
// source, and no object comes back.
TEST(AdminToolsCreation, ANonAdministratorGetsNoTools) {
  admin_test::Session session(false);
  const CallResult refused = session.box.Call(u"CreateAdminTools");
  EXPECT_EQ(refused.error(), admin_test::kNotAdmin) << refused;
  EXPECT_EQ(refused.source, u"Box.CreateAdminTools");
  EXPECT_FALSE(refused.Object());
}

class AdminTools : public ::testing::Test, protected admin_test::Session {
 protected:
  // The Session base is built with administrator set to true, so the scripted employee lets the
  // box create the tools; both bases are complete before CreateAdminTools is called.
  AdminTools() : admin_test::Session(true) {
    const CallResult made = box.Call(u"CreateAdminTools");
    // A failure here is recorded and leaves tools empty, so every later call in the test fails
    // too.
    EXPECT_TRUE(made.ok()) << made;
    tools = made.Object();
  }

  LateBoundObject tools;
};

TEST_F(AdminTools, ExtendedSignerDetailsAreReadOnlyAndNeedATitleType) {
  signers::ExtendedSignerDetails kept;
  kept.set_surname("Иванов");
  kept.set_firstname("Иван");
  kept.set_jobtitle("Бухгалтер");
  kept.set_signertype(signers::LegalEntity);
  kept.set_powers(signers::PersonOtherPower);
  kept.set_status(signers::AuthorizedPerson);
  // The reply sets no patronymic and no INN, so the view reads unset strings back as "".
  service.Script("GET", "/V2/ExtendedSignerDetails", Reply::With(200, kept.SerializeAsString()));

  // The title type goes out by number: "UtdSeller" becomes documentTitleType=0 here, and
  // "UcdBuyer" becomes 3 in the box test.
  const CallResult got = tools.Call(u"GetExtendedSignerDetails", {View(user), u"UtdSeller"});
  ASSERT_TRUE(got.ok()) << got;
  EXPECT_EQ(Sent("/V2/ExtendedSignerDetails").at(0).target,
            std::string("/V2/ExtendedSignerDetails?boxId=") + admin_test::kBox + "&thumbprint=" + user.thumbprint +
                "&documentTitleType=0");
  const LateBoundObject details = got.Object();
  EXPECT_EQ(details.Get(u"Surname").Text(), u"Иванов");
  EXPECT_EQ(details.Get(u"JobTitle").Text(), u"Бухгалтер");
  EXPECT_EQ(details.Get(u"Patronymic").Text(), u"");
  EXPECT_EQ(details.Get(u"SignerType").Text(), u"LegalEntity");
  EXPECT_EQ(details.Get(u"Powers").Text(), u"PersonOtherPower");
  EXPECT_EQ(details.Get(u"Status").Text(), u"AuthorizedPerson");
  // Writing any property fails with kReadOnly, string or enumeration alike; reading Surname
  // afterwards shows the refused write left the value unchanged.
  for (const char16_t* name : {u"Surname", u"Inn", u"SignerType", u"Powers"}) {
    const CallResult refused = details.Put(name, u"LegalEntity");
    EXPECT_EQ(refused.error(), admin_test::kReadOnly) << refused;
  }
  EXPECT_EQ(details.Get(u"Surname").Text(), u"Иванов");

  // Without a title type the default UNKNOWN is refused before any request.
  const CallResult unknown = tools.Call(u"GetExtendedSignerDetails", {View(user)});
  EXPECT_EQ(unknown.error(), admin_test::kUnsupportedTitle) << unknown;
  EXPECT_EQ(unknown.source, u"AdminTools.GetExtendedSignerDetails");
  // Title names are matched case-sensitively: "utdseller" is refused as a bad enumeration value,
  // not as an unsupported title.
  const CallResult lower = tools.Call(u"GetExtendedSignerDetails", {View(user), u"utdseller"});
  EXPECT_EQ(lower.error(), admin_test::kBadEnum) << lower;
  // Only the first call reached the service; both refusals were raised before a request was sent.
  EXPECT_EQ(Sent("/V2/ExtendedSignerDetails").size(), 1u);
}

TEST_F(AdminTools, CanSendInvoiceGivesTheServicesAnswer) {
  // Three replies are used in order: an empty 200 reads as "", a 403 with a body gives that body,
  // and a 403 without one gives "HTTP error 403". A refusal arrives as the call's text, not as an
  // error.
  service.Script("POST", "/CanSendInvoice",
                 std::vector<Reply>{Reply::With(200, ""), Reply::With(403, "Нельзя"), Reply::With(403, "")});
  EXPECT_EQ(tools.Call(u"CanSendInvoice", {View(machine)}).Text(), u"");
  EXPECT_EQ(tools.Call(u"CanSendInvoice", {View(machine)}).Text(), u"Нельзя");
  EXPECT_EQ(tools.Call(u"CanSendInvoice", {View(machine)}).Text(), u"HTTP error 403");
  const auto sent = Sent("/CanSendInvoice");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].target, std::string("/CanSendInvoice?boxId=") + admin_test::kBox);
  // The body is the certificate's raw DER, and the box travels only in the query.
  EXPECT_EQ(sent[0].body, std::string(machine.der.begin(), machine.der.end()));
}

TEST_F(AdminTools, RegisterCertificateInFNSPostsTheCertificate) {
  service.Script("POST", "/SendFnsRegistrationMessage", Reply::With(200, ""));
  ASSERT_TRUE(tools.Call(u"RegisterCertificateInFNS", {View(user)}).ok());
  const auto sent = Sent("/SendFnsRegistrationMessage");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, std::string("/SendFnsRegistrationMessage?boxId=") + admin_test::kBox);
  // Unlike CanSendInvoice, the body is a protobuf message that holds the certificate's DER as its
  // single entry.
  Zendra::Api::Proto::Invoicing::FnsRegistrationMessageInfo body;
  ASSERT_TRUE(body.ParseFromString(sent[0].body));
  ASSERT_EQ(body.certificates_size(), 1);
  EXPECT_EQ(body.certificates(0), std::string(user.der.begin(), user.der.end()));
}

// Another server's object that claims ICertificateInfo: the dispatcher passes
// it on, so only our own check stands between it and a cast. No slot past
// IDispatch is ever called.
class ForeignCertificate : public ztest::ForeignDispatch {
 public:
  // Claiming IID_ICertificateInfo is enough to pass the dispatcher's interface test and reach the
  // object's own check.
  ForeignCertificate() : ForeignDispatch({IID_ICertificateInfo}) {}
};

// Arguments are confirmed to be our certificate views before anything is
// sent; an object without ICertificateInfo never gets past the dispatcher.
TEST_F(AdminTools, CertificateArgumentsMustBeOurViews) {
  ForeignCertificate foreign;
  // A key-value object from a data task is a real dispatch object of the wrong kind.
  const LateBoundObject keyValue = box.Call(u"CreateDataTask").Object().Call(u"AddKey", {u"k", u"v"}).Object();
  struct Case {
    ztest::Arg argument;
    HRESULT error;
    const char16_t* source;
  };
  // The foreign object is stopped by our own check (kInterfaceCast), a null pointer gives
  // E_POINTER, and the key-value object is refused by the dispatcher (DISP_E_TYPEMISMATCH). An
  // empty source marks that last case, which has no source to check.
  for (const Case& c : {Case{static_cast<IDispatch*>(&foreign), admin_test::kInterfaceCast, u"AdminTools."},
                        Case{static_cast<IDispatch*>(nullptr), E_POINTER, u"AdminTools."},
                        Case{keyValue, DISP_E_TYPEMISMATCH, u""}}) {
    for (const char16_t* member : {u"CanSendInvoice", u"RegisterCertificateInFNS", u"CreateSetExtendedSignerDetailsTask"}) {
      const CallResult refused = tools.Call(member, {c.argument});
      EXPECT_EQ(refused.error(), c.error) << refused;
      if (*c.source) {
        EXPECT_EQ(refused.source, c.source + std::u16string(member));
      }
    }
  }
  // No refused argument produced a request.
  EXPECT_TRUE(Sent("/CanSendInvoice").empty());
  EXPECT_TRUE(Sent("/SendFnsRegistrationMessage").empty());

  // A real view is accepted. The new task starts with the title type UNKNOWN, the same value
  // GetExtendedSignerDetails refuses.
  const CallResult task = tools.Call(u"CreateSetExtendedSignerDetailsTask", {View(user)});
  ASSERT_TRUE(task.ok()) << task;
  EXPECT_EQ(task.Object().Get(u"DocumentTitleType").Text(), u"UNKNOWN");
}

// The signer enumerations by exact name; unnamed numbers read as "".
TEST(ExtendedSigner, EnumerationsAreNamesInTheirExactCase) {
  auto record = std::make_shared<core::zendra::content::common::ExtendedSigner>();
  // The record stays in the test's hands, so writes made through the late-bound object can be read
  // straight back from it.
  const LateBoundObject signer(CExtendedSigner::Wrap(record, false).p);
  EXPECT_EQ(signer.Get(u"BoxId").Text(), u"");
  ASSERT_TRUE(signer.Put(u"CertificateThumbprint", u"ab").ok());
  EXPECT_EQ(record->GetCertificateThumbprint(), "ab");
  const LateBoundObject details = signer.Get(u"SignerDetails").Object();
  // SignerDetails gives the same child at every read, so writes to details land in this record.
  EXPECT_EQ(signer.Get(u"SignerDetails").Object().get(), details.get());

  ASSERT_TRUE(details.Put(u"SignerType", u"SignerTypeUnspecified").ok());
  // The name "SignerTypeUnspecified" is stored as -1 and read back under the same name.
  EXPECT_EQ(record->SignerDetails->SignerType, -1);
  EXPECT_EQ(details.Get(u"SignerType").Text(), u"SignerTypeUnspecified");
  // An upper-case name and an empty string are both refused, and the stored value stays -1.
  for (const char16_t* wrong : {u"LEGALENTITY", u""}) {
    const CallResult refused = details.Put(u"SignerType", wrong);
    EXPECT_EQ(refused.error(), admin_test::kBadEnum) << refused;
    EXPECT_EQ(refused.source, u"ExtendedSignerDetails.SignerType");
  }
  EXPECT_EQ(record->SignerDetails->SignerType, -1);

  ASSERT_TRUE(details.Put(u"Surname", u"Петров").ok());
  EXPECT_EQ(record->SignerDetails->FullName->Surname, "Петров");
  // A number with no name, set straight in the record, reads back as "" rather than failing.
  record->SignerDetails->Powers = 10;
  EXPECT_EQ(details.Get(u"Powers").Text(), u"");
}

}  // namespace
