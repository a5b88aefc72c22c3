// The box's certificate verification task as a host script uses it,
// late-bound: certificates added, verified in the background in parallel,
// listed in the order they were added.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/objects/tasks/admin_fixtures.h"
#include "zendra/api/proto/certificates/certificates.pb.h"

namespace {

using test_support::Received;
using test_support::Reply;
using test_support::Route;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace certificates = Zendra::Api::Proto::Certificates;

// Collects each item's Thumbprint in index order, reading Count again on every pass.
std::vector<std::u16string> Thumbprints(const LateBoundObject& collection) {
  std::vector<std::u16string> thumbprints;
  for (int i = 0; i < collection.Get(u"Count").Long(); ++i)
    thumbprints.push_back(collection.Call(u"GetItem", {i}).Object().Get(u"Thumbprint").Text());
  return thumbprints;
}

class CertificateVerification : public ::testing::Test, protected admin_test::Session {
 protected:
  CertificateVerification() {
    // The Session is built non-administrator, and the box still makes this task.
    const CallResult made = box.Call(u"CreateCertificateVerificationTask");
    EXPECT_TRUE(made.ok()) << made;
    task = made.Object();
  }

  // Answers each certificate (by its DER) after its delay, or with its status.
  // With `together`, no verdict goes out before that many certificates have
  // been asked about.
  Route Answer(std::map<std::string, std::chrono::milliseconds> delays, std::map<std::string, Reply> failures = {},
               std::size_t together = 0) {
    // Opens on the together-th request, so with 4 the fourth request releases every held reply at
    // once.
    test_support::Gate all;
    return service.Handle("POST", "/VerifyCertificate",
                          [delays, failures, together, all](const Received& request, std::size_t call) {
                            if (call == together) all.Open();
                            certificates::CertificateVerificationRequest asked;
                            // A body that fails to parse gets 400 before failures or delays are
                            // looked at.
                            if (!asked.ParseFromString(request.body)) return Reply::With(400, "bad body");
                            if (auto failure = failures.find(asked.certificatedata()); failure != failures.end())
                              return failure->second;
                            certificates::CertificateVerificationResponse verdict;
                            // The verdict's content is fixed; the tests only check that a verdict
                            // exists.
                            verdict.set_extraflag1(true);
                            verdict.mutable_verificationtimestamp()->set_ticks(638000000000000000);
                            Reply reply = Reply::With(200, verdict.SerializeAsString());
                            if (auto delay = delays.find(asked.certificatedata()); delay != delays.end())
                              reply.After(delay->second);
                            // Held until the gate opens, in addition to any delay.
                            if (together) reply.Until(all);
                            return reply;
                          });
  }

  std::u16string Thumbprint(const ztest::IssuedCertificate& certificate) const {
    return View(certificate).Get(u"Thumbprint").Text();
  }

  static std::string Der(const ztest::IssuedCertificate& certificate) {
    // The same byte string as the certificatedata keys used in Answer.
    return std::string(certificate.der.begin(), certificate.der.end());
  }

  LateBoundObject task;
};

TEST_F(CertificateVerification, NothingAddedCompletesEmptyWithoutARequest) {
  // Verify returns at once on an empty list; its result is an empty collection.
  const CallResult result = ztest::ResultWhenCompleted(task.Call(u"Verify").Object());
  ASSERT_TRUE(result.ok()) << result;
  EXPECT_EQ(result.Object().Get(u"Count").Long(), 0);
  EXPECT_TRUE(Sent("/VerifyCertificate").empty());
}

// The slowest answers first in the list, and a certificate added twice is
// verified twice; the next Verify starts from an empty list.
TEST_F(CertificateVerification, VerifiesConcurrentlyAndListsInTheOrderAdded) {
  const ztest::IssuedCertificate third = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Третий"}}));
  // Installed in the user's store, so View can find it.
  ztest::Install(third, ztest::StoreLocation::User);
  using std::chrono::milliseconds;
  // No verdict before all four are asked: verified one at a time, the first
  // would wait out its receive time-out.
  const Route verifications = Answer(
      {{Der(user), milliseconds(300)}, {Der(machine), milliseconds(100)}, {Der(third), milliseconds(200)}}, {}, 4);
  for (const ztest::IssuedCertificate* certificate :
       std::initializer_list<const ztest::IssuedCertificate*>{&user, &machine, &third, &user})
    ASSERT_TRUE(task.Call(u"AddCertificate", {View(*certificate)}).ok());

  const CallResult result = ztest::ResultWhenCompleted(task.Call(u"Verify").Object());
  EXPECT_EQ(verifications.calls(), 4u) << "the verifications were not made together";
  ASSERT_TRUE(result.ok()) << result;
  EXPECT_EQ(Thumbprints(result.Object()),
            (std::vector<std::u16string>{Thumbprint(user), Thumbprint(machine), Thumbprint(third), Thumbprint(user)}));
  EXPECT_EQ(Sent("/VerifyCertificate").size(), 4u);
  EXPECT_EQ(Sent("/VerifyCertificate").at(0).target, std::string("/VerifyCertificate?boxId=") + admin_test::kBox);
  const LateBoundObject first = result.Object().Call(u"GetItem", {0}).Object();
  // Each item carries a VerificationInfo object.
  EXPECT_TRUE(first.Get(u"VerificationInfo").Object());

  // The second Verify sees an empty list, so it sends nothing and returns no items.
  const CallResult again = ztest::ResultWhenCompleted(task.Call(u"Verify").Object());
  ASSERT_TRUE(again.ok()) << again;
  EXPECT_EQ(again.Object().Get(u"Count").Long(), 0);
  EXPECT_EQ(Sent("/VerifyCertificate").size(), 4u);
}

TEST_F(CertificateVerification, OneRefusedCertificateFailsTheWholeResult) {
  // Only the machine's certificate gets a 500. The user's succeeds, yet the result is kComError,
  // and its description carries the service's body.
  Answer({}, {{Der(machine), Reply::With(500, "сервис недоступен")}});
  ASSERT_TRUE(task.Call(u"AddCertificate", {View(user)}).ok());
  ASSERT_TRUE(task.Call(u"AddCertificate", {View(machine)}).ok());
  const CallResult result = ztest::ResultWhenCompleted(task.Call(u"Verify").Object());
  EXPECT_EQ(result.error(), admin_test::kComError) << result;
  EXPECT_NE(result.description.find(u"сервис недоступен"), std::u16string::npos) << result;
}

TEST_F(CertificateVerification, AddCertificateTakesOnlyOurCertificateViews) {
  const LateBoundObject keyValue = box.Call(u"CreateDataTask").Object().Call(u"AddKey", {u"k", u"v"}).Object();
  ASSERT_TRUE(keyValue);
  // A string, a key-value object and a number are all refused by the task itself with
  // kInterfaceCast.
  for (const ztest::Arg& wrong : std::vector<ztest::Arg>{u"не сертификат", keyValue, 42}) {
    const CallResult refused = task.Call(u"AddCertificate", {wrong});
    EXPECT_EQ(refused.error(), admin_test::kInterfaceCast) << refused;
    EXPECT_EQ(refused.source, u"CertificateVerificationTask.AddCertificate");
  }

  // A verified certificate is verified anew.
  Answer({});
  ASSERT_TRUE(task.Call(u"AddCertificate", {View(user)}).ok());
  const LateBoundObject verified =
      ztest::ResultWhenCompleted(task.Call(u"Verify").Object()).Object().Call(u"GetItem", {0}).Object();
  // An item taken from a result is accepted as a view and causes a second request, two in total.
  ASSERT_TRUE(task.Call(u"AddCertificate", {verified}).ok());
  const CallResult result = ztest::ResultWhenCompleted(task.Call(u"Verify").Object());
  ASSERT_TRUE(result.ok()) << result;
  EXPECT_EQ(Thumbprints(result.Object()), std::vector<std::u16string>{Thumbprint(user)});
  EXPECT_EQ(Sent("/VerifyCertificate").size(), 2u);
}

}  // namespace
