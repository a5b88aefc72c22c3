// The extended signer details task as a host script uses it, late-bound:
// made by the box for a personal certificate's thumbprint, its title type
// chosen by name, its details filled and posted.

#include <gtest/gtest.h>

#include <string>

#include "tests/objects/tasks/admin_fixtures.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace {

using admin_test::U16;
using test_support::Reply;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace signers = Zendra::Api::Proto::Invoicing::Signers;

class SignerDetailsTask : public ::testing::Test, protected admin_test::Session {
 protected:
  // Each test starts with the post scripted to answer 200 with an empty body, then a task made by
  // the box for the fixture machine's thumbprint, widened to UTF-16 by U16.
  SignerDetailsTask() {
    service.Script("POST", "/V2/ExtendedSignerDetails", Reply::With(200, ""));
    const CallResult made = box.Call(u"CreateSetExtendedSignerDetailsTask", {U16(machine.thumbprint)});
    // A failed creation is reported here, and task is then taken from the result whatever it
    // holds.
    EXPECT_TRUE(made.ok()) << made;
    task = made.Object();
  }

  // Decodes the body of the latest post to the details path, so callers must have sent at least
  // once; a body that does not parse fails the test.
  signers::ExtendedSignerDetailsToPost LastPosted() const {
    signers::ExtendedSignerDetailsToPost posted;
    EXPECT_TRUE(posted.ParseFromString(Sent("/V2/ExtendedSignerDetails").back().body));
    return posted;
  }

  LateBoundObject task;
};

TEST_F(SignerDetailsTask, ANewTaskReadsItsDefaults) {
  // The default reads as UNKNOWN even though a later test shows Put refusing that very name.
  EXPECT_EQ(task.Get(u"DocumentTitleType").Text(), u"UNKNOWN");
  const LateBoundObject details = task.Get(u"ExtendedSignerDetailsToPost").Object();
  EXPECT_EQ(details.Get(u"SignerType").Text(), u"IndividualEntity");
  EXPECT_EQ(details.Get(u"Powers").Text(), u"InvoiceSigner");
  EXPECT_EQ(details.Get(u"Status").Text(), u"SellerEmployee");
  EXPECT_EQ(details.Get(u"JobTitle").Text(), u"");
  // Equal pointers show that the property hands back one object on every read, so edits made
  // through any reference reach the next Send.
  EXPECT_EQ(task.Get(u"ExtendedSignerDetailsToPost").Object().get(), details.get());
}

TEST_F(SignerDetailsTask, TitleTypesAreTakenByExactNameExceptAbsentAndUnknown) {
  ASSERT_TRUE(task.Put(u"DocumentTitleType", u"UtdSeller").ok());
  EXPECT_EQ(task.Get(u"DocumentTitleType").Text(), u"UtdSeller");
  struct Case {
    const char16_t* name;
    HRESULT error;
  };
  // Names are matched case-sensitively: "utdseller" is not a known name and fails with kBadEnum,
  // while "Absent" and "UNKNOWN" are known but refused as unsupported titles.
  for (const Case& c : {Case{u"utdseller", admin_test::kBadEnum}, Case{u"Absent", admin_test::kUnsupportedTitle},
                        Case{u"UNKNOWN", admin_test::kUnsupportedTitle}}) {
    const CallResult refused = task.Put(u"DocumentTitleType", c.name);
    EXPECT_EQ(refused.error(), c.error) << refused;
    EXPECT_EQ(refused.source, u"SetExtendedSignerDetailsTask.DocumentTitleType");
    // Each refusal leaves the title set before it in place.
    EXPECT_EQ(task.Get(u"DocumentTitleType").Text(), u"UtdSeller");
  }
}

// Texts go only once set (an empty one too); the three numbers always.
TEST_F(SignerDetailsTask, SendPostsTheDetailsForTheThumbprintAndTitle) {
  ASSERT_TRUE(task.Put(u"DocumentTitleType", u"UtdSeller").ok());
  ASSERT_TRUE(task.Call(u"Send").ok());
  // UtdSeller travels in the query as documentTitleType=0, next to the box and the thumbprint.
  EXPECT_EQ(Sent("/V2/ExtendedSignerDetails").at(0).target,
            std::string("/V2/ExtendedSignerDetails?boxId=") + admin_test::kBox + "&thumbprint=" + machine.thumbprint +
                "&documentTitleType=0");
  signers::ExtendedSignerDetailsToPost bare = LastPosted();
  EXPECT_EQ(bare.signertype(), signers::IndividualEntity);
  EXPECT_EQ(bare.powers(), signers::InvoiceSigner);
  EXPECT_EQ(bare.status(), signers::SellerEmployee);
  // Texts never set are missing from the message entirely, not sent as empty strings.
  EXPECT_FALSE(bare.has_jobtitle() || bare.has_registrationcertificate() || bare.has_signerinfo() ||
               bare.has_powersbase() || bare.has_organizationpowersbase());

  const LateBoundObject details = task.Get(u"ExtendedSignerDetailsToPost").Object();
  ASSERT_TRUE(details.Put(u"JobTitle", u"Директор").ok());
  // Setting SignerInfo to an empty text counts as set, so it goes out as present and empty.
  ASSERT_TRUE(details.Put(u"SignerInfo", u"").ok());
  ASSERT_TRUE(details.Put(u"Powers", u"PersonOtherPower").ok());
  ASSERT_TRUE(task.Call(u"Send").ok());
  const signers::ExtendedSignerDetailsToPost filled = LastPosted();
  EXPECT_EQ(filled.jobtitle(), "Директор");
  EXPECT_TRUE(filled.has_signerinfo());
  EXPECT_EQ(filled.signerinfo(), "");
  EXPECT_EQ(filled.powers(), signers::PersonOtherPower);
  // Changing Powers adds no PowersBase.
  EXPECT_FALSE(filled.has_powersbase());
}

TEST_F(SignerDetailsTask, AThumbprintInNoStoreMakesNoTask) {
  const CallResult missing = box.Call(u"CreateSetExtendedSignerDetailsTask", {u"00112233445566778899aabbccddeeff00112233"});
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.Object());
  EXPECT_EQ(missing.source, u"Box.CreateSetExtendedSignerDetailsTask");
  // An rfind from position 0 can only match at the start, so this checks that the description
  // begins with "##302".
  EXPECT_EQ(missing.description.rfind(u"##302", 0), 0u) << missing;
}

TEST_F(SignerDetailsTask, TheEmployeeOfALoginSessionHasNoCertificate) {
  const LateBoundObject employee = box.Get(u"MyEmployee").Object();
  // The employee object of the box has no certificate: creating the task and reading the details
  // both fail with kCertEmpty.
  const CallResult refused = employee.Call(u"CreateSetExtendedSignerDetailsTask");
  EXPECT_EQ(refused.error(), admin_test::kCertEmpty) << refused;
  EXPECT_EQ(refused.source, u"MyEmployee.CreateSetExtendedSignerDetailsTask");
  const CallResult details = employee.Call(u"GetExtendedSignerDetails");
  EXPECT_EQ(details.error(), admin_test::kCertEmpty) << details;
  // No post at all shows that the refusals come before any request is made.
  EXPECT_TRUE(Sent("/V2/ExtendedSignerDetails").empty());
}

}  // namespace
