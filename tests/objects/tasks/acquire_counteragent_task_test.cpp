// The counteragent invitation task as a host script drives it, late-bound
// from a box over the loopback service: addressing by box or INN, the
// request on the wire and its polling, an invitation document read from a
// file and signed, login sessions, and failed acquisitions that are never
// posted twice.

#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/x509.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/info/authorized_context_info.h"
#include "crypto/certificate_storage.h"
#include "foundation/core/utils/string/conversions.h"
#include "objects/session/box.h"
#include "package_fixtures.h"
#include "support/cert_fixtures.h"
#include "support/jump_clock.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/counteragent_invitation.pb.h"

namespace {

namespace proto = Zendra::Api::Proto;
namespace info = core::zendra::api::info;
using test_support::Reply;
using test_support::TestService;
using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;

// The tests compare these error codes with what a failed call reports; only their names say which
// failure each one is.
constexpr HRESULT kCertEmpty = static_cast<HRESULT>(0x80040390u);
constexpr HRESULT kCounteragentNotFound = static_cast<HRESULT>(0x80040467u);
constexpr HRESULT kCommonError = static_cast<HRESULT>(0x80040525u);
constexpr HRESULT kServerError = static_cast<HRESULT>(0x800405E8u);

// Every acquisition post is expected to carry this own-organization id in its myOrgId query.
constexpr char kOwnOrg[] = "aaaaaaaa-0000-0000-0000-555555555555";
// Boxes stay in the process's cache once looked up, under their box, org and
// participant ids, so these boxes have ids that no other test of the program
// serves another record under, and the test flag goes with the id.
constexpr char kOtherBox[] = "ac000000-0000-0000-0000-000000000001";
// The record served for both kOtherBox and kMovedBox carries this org id, and a post that
// addresses the counteragent by box sends it as orgid.
constexpr char kOtherOrg[] = "ace00000-0000-0000-0000-000000000001";
// Every served box record carries this INN, whether test or real, so setting a box also sets Inn
// to it.
constexpr char kOtherInn[] = "7711111111";
// The record served for this box is marked as a test box. It is used to contrast the test
// signature of a login session with the refusal for a real box.
constexpr char kTestBox[] = "ac000000-0000-0000-0000-000000000003";
// A box the service answers for with another box's record.
constexpr char kMovedBox[] = "ac000000-0000-0000-0000-000000000002";
// The polling result carries this org id, so it is the string that Send returns.
constexpr char kAcquiredOrg[] = "c0000000-0000-0000-0000-0000000000c1";

// Widens each byte into one code unit, so the result matches the UTF-16 text only for ASCII input
// such as the ids and INNs here.
std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// True when `signature` is a detached CMS signature of `content` by
// `signer`, checked by OpenSSL itself.
bool SignedBy(const std::string& signature, const std::string& content, const ztest::IssuedCertificate& signer) {
  // The signature is parsed as DER; any other input makes d2i_CMS_bio return null and the check
  // return false.
  BIO* in = BIO_new_mem_buf(signature.data(), static_cast<int>(signature.size()));
  CMS_ContentInfo* cms = d2i_CMS_bio(in, nullptr);
  BIO_free(in);
  if (cms == nullptr) return false;
  BIO* data = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
  X509_STORE* store = X509_STORE_new();
  // The empty store together with CMS_NO_SIGNER_CERT_VERIFY leaves the signer's chain unchecked,
  // so only the signature over the content is verified. CMS_BINARY keeps the content bytes exactly
  // as given.
  bool ok = CMS_verify(cms, nullptr, store, data, nullptr, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) == 1;
  if (ok) {
    STACK_OF(X509)* signers = CMS_get0_signers(cms);
    // Exactly one signer is required, and its DER from i2d_X509 must equal signer.der byte for
    // byte.
    ok = signers != nullptr && sk_X509_num(signers) == 1;
    if (ok) {
      unsigned char* der = nullptr;
      const int length = i2d_X509(sk_X509_value(signers, 0), &der);
      ok = length > 0 && ztest::Der(der, der + length) == signer.der;
      OPENSSL_free(der);
    }
    // CMS_get0_signers returns a new stack that the caller frees, while the certificates in it
    // stay owned by cms.
    sk_X509_free(signers);
  }
  X509_STORE_free(store);
  BIO_free(data);
  CMS_ContentInfo_free(cms);
  return ok;
}

class AcquireCounteragentTaskTest : public ::testing::Test {
 protected:
  // The certificate is installed first so that Create can find it by thumbprint.
  AcquireCounteragentTaskTest() {
    ztest::Install(issued, ztest::StoreLocation::User);
    // Picks the reply by the box id found in the target. kOtherBox and kTestBox get their own
    // records, kMovedBox gets kOtherBox's record, and any other id gets 404.
    service.Handle("GET", "/GetBox", [this](const test_support::Received& request, std::size_t) {
      if (request.target.find(kOtherBox) != std::string::npos) return Reply::With(200, OtherBox(kOtherBox, false));
      if (request.target.find(kTestBox) != std::string::npos) return Reply::With(200, OtherBox(kTestBox, true));
      if (request.target.find(kMovedBox) != std::string::npos) return Reply::With(200, OtherBox(kOtherBox, false));
      return Reply::With(404, "no such box");
    });
    proto::AsyncMethodResult task;
    task.set_taskid("task-1");
    service.Script("POST", "/V2/AcquireCounteragent", Reply::With(200, task.SerializeAsString()));
    // Every acquisition is answered "later" twice, then finished.
    service.Handle("GET", "/AcquireCounteragentResult", [](const test_support::Received&, std::size_t call) {
      // call counts requests on this path from 1 and is never reset. Calls 1, 2 and 3 get 202 with
      // Retry-After 1, then a 200 that still carries Retry-After 2, then the result. So one Send
      // makes four requests and waits 1 + 2 = 3 seconds.
      if (call % 3 == 1) return Reply::With(202).Header("Retry-After", "1");
      if (call % 3 == 2) return Reply::With(200).Header("Retry-After", "2");
      return Done();
    });
    service.Script("POST", "/ShelfUpload", Reply::With(200));
  }

  static Reply Done() {
    proto::AcquireCounteragentResult result;
    result.set_extratext1(kAcquiredOrg);
    return Reply::With(200, result.SerializeAsString());
  }

  // Starts from the box package_fixtures serves and replaces its org id, participant id and INN.
  // The test flag picks separate ids so that each cached box id keeps a single record.
  static std::string OtherBox(const char* boxId, bool test) {
    proto::Box box;
    box.ParsePartialFromString(package_fixtures::ServedBox(boxId, test));
    box.mutable_organization()->set_orgid(test ? "ace00000-0000-0000-0000-000000000003" : kOtherOrg);
    box.mutable_organization()->set_fnsparticipantid(test ? "2BM-AC-3" : "2BM-AC-1");
    box.mutable_organization()->set_inn(kOtherInn);
    return box.SerializePartialAsString();
  }

  // A task of the box of a certificate or a login session, made with the
  // factory's arguments as given.
  CallResult Create(std::initializer_list<Arg> args, bool withCertificate = true) {
    // Without a certificate the context is a login session's. SetClock puts the Retry-After waits
    // on `time`, which the first test reads back as 3 seconds.
    auto context = posting_fixtures::MakeContext(
        service.url(), withCertificate ? core::utils::crypto::FindPersonalCertificate(issued.thumbprint) : nullptr);
    context->SetClock(time);
    ATL::CComPtr<IBox> box = CBox::Wrap(std::move(context));
    return LateBoundObject(box.p).Call(u"CreateAcquireCounteragentTask", args);
  }

  LateBoundObject NewTask(std::initializer_list<Arg> args = {}, bool withCertificate = true) {
    const CallResult task = Create(args, withCertificate);
    EXPECT_TRUE(task.ok()) << task;
    return task.Object();
  }

  // Writes the content in binary into the temporary platform home and returns the path as UTF-16,
  // ready to be the factory's argument.
  std::u16string File(const std::string& name, const std::string& content) {
    const auto path = std::filesystem::path(home.path()) / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.u16string();
  }

  std::size_t Posts() const { return service.sent("/V2/AcquireCounteragent"); }

  // Selects posts by target prefix, so the query string does not matter. index counts posts in
  // arrival order, and at() throws if fewer were made.
  proto::AcquireCounteragentRequest Posted(std::size_t index) const {
    std::vector<test_support::Received> posts;
    for (const auto& request : service.requests())
      if (request.target.rfind("/V2/AcquireCounteragent", 0) == 0) posts.push_back(request);
    proto::AcquireCounteragentRequest posted;
    EXPECT_TRUE(posted.ParseFromString(posts.at(index).body));
    return posted;
  }

  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  // The certificate the constructor installs; SignedBy compares signatures against its DER.
  ztest::IssuedCertificate issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Buyer"}}));
  test_support::JumpClock time;
  TestService service;
};

TEST_F(AcquireCounteragentTaskTest, AnInvitationByInnIsPostedAndPolledUntilTheServiceNamesTheOrganization) {
  const LateBoundObject task = NewTask();
  // A new task starts with every text property empty and with SignatureRequested as a false
  // VT_BOOL.
  for (const char16_t* text : {u"CounteragentBoxId", u"Inn", u"Message", u"FileName"})
    EXPECT_EQ(task.Get(text).Text(), u"");
  EXPECT_EQ(task.Get(u"SignatureRequested").vt(), VT_BOOL);
  EXPECT_FALSE(task.Get(u"SignatureRequested").Bool());

  ASSERT_TRUE(task.Put(u"Inn", u"7700000000").ok());
  ASSERT_TRUE(task.Put(u"Message", u"hi").ok());
  // Without a document these two have nothing to act on.
  ASSERT_TRUE(task.Put(u"FileName", u"ignored.pdf").ok());
  ASSERT_TRUE(task.Put(u"SignatureRequested", true).ok());

  const CallResult sent = task.Call(u"Send");
  ASSERT_TRUE(sent.ok()) << sent;
  EXPECT_EQ(sent.vt(), VT_BSTR);
  EXPECT_EQ(sent.Text(), U16(kAcquiredOrg));
  // The 1-second and 2-second waits of the first two polls add up to the 3 seconds checked here.
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(time.now().time_since_epoch()).count(), 3);

  const auto requests = service.requests();
  // One post and three polls: the post carries the own org id, and each poll carries the task id
  // "task-1" from the scripted reply.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, std::string("/V2/AcquireCounteragent?myOrgId=") + kOwnOrg);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(requests[i].target, "/AcquireCounteragentResult?taskId=task-1");
  const auto posted = Posted(0);
  // The post addresses the counteragent by INN only, and with no file given it has no invitation
  // document.
  EXPECT_FALSE(posted.has_orgid());
  EXPECT_EQ(posted.inn(), "7700000000");
  EXPECT_EQ(posted.messagetocounteragent(), "hi");
  EXPECT_FALSE(posted.has_invitationdocument());

  // The next send posts again, with what changed in between.
  ASSERT_TRUE(task.Put(u"Message", u"hello again").ok());
  const CallResult pending = task.Call(u"SendAsync");
  ASSERT_TRUE(pending.ok()) << pending;
  const CallResult result = ztest::ResultWhenCompleted(pending.Object());
  ASSERT_TRUE(result.ok()) << result;
  EXPECT_EQ(result.vt(), VT_BSTR);
  EXPECT_EQ(result.Text(), U16(kAcquiredOrg));
  EXPECT_EQ(Posts(), 2u);
  EXPECT_EQ(Posted(1).messagetocounteragent(), "hello again");
  // Each send makes one post and three polls, eight requests in all. The second send's polls are
  // calls 4, 5 and 6, and 4 % 3 = 1, 5 % 3 = 2, 6 % 3 = 0 repeat the 202, 200, result sequence.
  EXPECT_EQ(service.request_count(), 8u);
}

TEST_F(AcquireCounteragentTaskTest, ABoxNamesTheOrganizationUntilAnotherInnIsSet) {
  const LateBoundObject task = NewTask();
  // Setting a box fetches its record and fills Inn from it.
  ASSERT_TRUE(task.Put(u"CounteragentBoxId", U16(kOtherBox)).ok());
  EXPECT_EQ(task.Get(u"CounteragentBoxId").Text(), U16(kOtherBox));
  EXPECT_EQ(task.Get(u"Inn").Text(), U16(kOtherInn));

  // The same INN keeps the box.
  ASSERT_TRUE(task.Put(u"Inn", U16(kOtherInn)).ok());
  EXPECT_EQ(task.Get(u"CounteragentBoxId").Text(), U16(kOtherBox));
  ASSERT_TRUE(task.Call(u"Send").ok());
  // A post addressed by box carries the box's org id and no INN.
  EXPECT_EQ(Posted(0).orgid(), kOtherOrg);
  EXPECT_FALSE(Posted(0).has_inn());

  // A box that cannot be found changes nothing.
  struct Refusal {
    const char16_t* id;
    const char* quoted;
  };
  // Both ids are refused with kCounteragentNotFound; kMovedBox is refused because its served
  // record names kOtherBox. The description quotes refusal.quoted after BOXID:, and the source
  // names the property.
  for (const Refusal& refusal : {Refusal{u"", "00000000-0000-0000-0000-000000000000"},
                                 Refusal{u"ac000000-0000-0000-0000-000000000002", kMovedBox}}) {
    const CallResult refused = task.Put(u"CounteragentBoxId", refusal.id);
    EXPECT_EQ(refused.error(), kCounteragentNotFound) << refused;
    EXPECT_EQ(refused.source, u"AcquireCounteragentTask.CounteragentBoxId");
    EXPECT_NE(refused.description.find(u"BOXID: \"" + U16(refusal.quoted) + u"\""), std::u16string::npos) << refused;
  }
  // A box the service does not know fails with the service's error.
  const CallResult unknown = task.Put(u"CounteragentBoxId", u"ac000000-0000-0000-0000-000000000009");
  EXPECT_FALSE(unknown.ok());
  EXPECT_NE(unknown.error(), kCounteragentNotFound);
  EXPECT_EQ(task.Get(u"CounteragentBoxId").Text(), U16(kOtherBox));
  EXPECT_EQ(task.Get(u"Inn").Text(), U16(kOtherInn));

  // A different INN drops the box, so the next post is by INN and has no org id.
  ASSERT_TRUE(task.Put(u"Inn", u"7700000000").ok());
  EXPECT_EQ(task.Get(u"CounteragentBoxId").Text(), u"");
  ASSERT_TRUE(task.Call(u"Send").ok());
  EXPECT_FALSE(Posted(1).has_orgid());
  EXPECT_EQ(Posted(1).inn(), "7700000000");
}

TEST_F(AcquireCounteragentTaskTest, AFileBecomesASignedInvitationDocument) {
  // The factory's argument is a file path and the task keeps only its file name, which the
  // FileName put below then overrides for the post.
  const LateBoundObject task = NewTask({File("приглашение.pdf", "%PDF-1.7 invitation")});
  EXPECT_EQ(task.Get(u"FileName").Text(), u"приглашение.pdf");
  ASSERT_TRUE(task.Put(u"Inn", u"7700000000").ok());
  ASSERT_TRUE(task.Put(u"FileName", u"offer.pdf").ok());
  ASSERT_TRUE(task.Put(u"SignatureRequested", true).ok());
  EXPECT_TRUE(task.Get(u"SignatureRequested").Bool());

  ASSERT_TRUE(task.Call(u"Send").ok());
  const auto document = Posted(0).invitationdocument();
  EXPECT_EQ(document.filename(), "offer.pdf");
  EXPECT_TRUE(document.signaturerequested());
  const auto& content = document.signedcontent();
  // The content travels inline with no shelf upload, and it is signed by the installed certificate
  // over exactly these bytes.
  EXPECT_EQ(content.content(), "%PDF-1.7 invitation");
  EXPECT_FALSE(content.signwithtestsignature() || content.has_powerofattorney());
  EXPECT_TRUE(SignedBy(content.signature(), content.content(), issued));
  EXPECT_EQ(service.sent("/ShelfUpload"), 0u);
}

TEST_F(AcquireCounteragentTaskTest, ADocumentOverOneShelfPartGoesThroughTheShelf) {
  // Bytes of i * 7, truncated to char, make the content varied, so a signature over a wrong or
  // partial copy fails SignedBy.
  std::string large(512001, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
  const LateBoundObject task = NewTask({File("big.bin", large)});
  ASSERT_TRUE(task.Put(u"Inn", u"7700000000").ok());

  ASSERT_TRUE(task.Call(u"Send").ok());
  EXPECT_EQ(service.sent("/ShelfUpload"), 2u);
  const auto content = Posted(0).invitationdocument().signedcontent();
  EXPECT_FALSE(content.has_content());
  // The post names the content on the shelf instead of carrying it, yet the signature still covers
  // the whole of large.
  EXPECT_FALSE(content.nameonshelf().empty());
  EXPECT_TRUE(SignedBy(content.signature(), large, issued));
}

TEST_F(AcquireCounteragentTaskTest, AChosenPowerOfAttorneyGoesBesideTheSignature) {
  const std::string xml = "<poa/>";
  const ztest::Der xmlBytes(xml.begin(), xml.end());
  // A power-of-attorney XML signed by the same certificate; both are handed to LoadFromBase64 as
  // base64.
  const ztest::Der signature = ztest::SignedByAll(xmlBytes, {&issued});
  const auto base64 = [](const ztest::Der& der) {
    return U16(core::utils::string::ToBase64(reinterpret_cast<const std::byte*>(der.data()), der.size()));
  };
  const LateBoundObject task = NewTask({File("offer.pdf", "offer")});
  ASSERT_TRUE(task.Put(u"Inn", u"7700000000").ok());
  const LateBoundObject first = task.Get(u"PowerOfAttorneyToAttach").Object();
  const LateBoundObject second = task.Get(u"PowerOfAttorneyToAttach").Object();
  // Each read returns a new wrapper, yet a load made through the first one shows through the
  // second, so both reach the same power of attorney.
  EXPECT_NE(first.get(), second.get());
  const CallResult loaded = first.Call(u"LoadFromBase64", {base64(xmlBytes), base64(signature)});
  ASSERT_TRUE(loaded.ok()) << loaded;
  EXPECT_EQ(second.Get(u"SendingType").Text(), u"File");

  ASSERT_TRUE(task.Call(u"Send").ok());
  const auto content = Posted(0).invitationdocument().signedcontent();
  EXPECT_TRUE(SignedBy(content.signature(), "offer", issued));
  const auto& attached = content.powerofattorney();
  // The loaded power of attorney goes out as a file with its signed content, not the default one.
  EXPECT_FALSE(attached.usedefault());
  EXPECT_TRUE(attached.sendingtypefile());
  EXPECT_TRUE(attached.has_signedcontent());
}

TEST_F(AcquireCounteragentTaskTest, AMissingFileFailsTheFactory) {
  // A missing file fails the factory itself: the error comes from
  // Box.CreateAcquireCounteragentTask, names the file, returns VT_EMPTY, and nothing is sent.
  const CallResult missing = Create({U16((std::filesystem::path(home.path()) / "no-such.pdf").string())});
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.source, u"Box.CreateAcquireCounteragentTask");
  EXPECT_NE(missing.description.find(u"no-such.pdf"), std::u16string::npos) << missing;
  EXPECT_EQ(missing.vt(), VT_EMPTY);
  EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(AcquireCounteragentTaskTest, ANullPathIsAnInvitationWithoutADocument) {
  // A VT_BSTR with a null pointer is taken as no path, so the task is made without a document.
  VARIANT null;
  null.vt = VT_BSTR;
  null.bstrVal = nullptr;
  const LateBoundObject task = NewTask({Arg(null)});
  EXPECT_EQ(task.Get(u"FileName").Text(), u"");
  ASSERT_TRUE(task.Put(u"Inn", u"7700000000").ok());
  ASSERT_TRUE(task.Call(u"Send").ok());
  EXPECT_FALSE(Posted(0).has_invitationdocument());
}

TEST_F(AcquireCounteragentTaskTest, ALoginSessionTestMarksADocumentToATestBoxAndRefusesOneToARealBox) {
  // The same size that went through the shelf above, so the refused case can also show that no
  // upload is made.
  const std::string large(512001, 'x');
  for (const bool testBox : {true, false}) {
    SCOPED_TRACE(testBox ? "test box" : "real box");
    const std::size_t posts = Posts(), uploads = service.sent("/ShelfUpload");
    // false gives a login session without a certificate. The post and upload counts are taken
    // first so the real-box case can check that neither grew.
    const LateBoundObject task = NewTask({File("big.bin", large)}, false);
    ASSERT_TRUE(task.Put(u"CounteragentBoxId", U16(testBox ? kTestBox : kOtherBox)).ok());
    // Send and SendAsync run in turn on the same task. A refusal through SendAsync surfaces when
    // the AsyncResult's Result is read, hence its source.
    for (const bool async : {false, true}) {
      CallResult sent;
      if (async) {
        const CallResult pending = task.Call(u"SendAsync");
        ASSERT_TRUE(pending.ok()) << pending;
        sent = ztest::ResultWhenCompleted(pending.Object());
      } else {
        sent = task.Call(u"Send");
      }
      if (testBox) {
        ASSERT_TRUE(sent.ok()) << sent;
        const auto content = Posted(Posts() - 1).invitationdocument().signedcontent();
        // To a test box, a login session sends the document marked for a test signature and
        // without a signature of its own.
        EXPECT_TRUE(content.signwithtestsignature());
        EXPECT_FALSE(content.has_signature());
      } else {
        // To a real box, a login session has no certificate to sign with, so the send fails with
        // kCertEmpty and nothing is posted or uploaded.
        EXPECT_EQ(sent.error(), kCertEmpty) << sent;
        EXPECT_EQ(sent.source, async ? u"AsyncResult.Result" : u"AcquireCounteragentTask.Send");
      }
    }
    if (!testBox) {
      EXPECT_EQ(Posts(), posts);
      EXPECT_EQ(service.sent("/ShelfUpload"), uploads);
    }
  }
}

// A failed acquisition is reported as it came, once, and never posted again.
TEST_F(AcquireCounteragentTaskTest, AFailedAcquisitionIsReportedOnceAndNeverPostedAgain) {
  struct Case {
    const char* name;
    Reply post;
    bool pollsForEver;
    HRESULT error;
    const char16_t* says;
  };
  proto::AsyncMethodResult accepted;
  accepted.set_taskid("task-1");
  // Three failures: HTTP 500 on the post, a dropped connection, and an accepted post whose polls
  // answer 202 with Retry-After 30 until the task gives up with "timed out".
  const Case cases[] = {
      {"500", Reply::With(500, "down"), false, kServerError, u"code:500"},
      {"dropped", Reply::Dropped(), false, kServerError, u""},
      {"Retry-After for ever", Reply::With(200, accepted.SerializeAsString()), true, kCommonError, u"timed out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.Script("POST", "/V2/AcquireCounteragent", c.post);
    // Only the third case needs polls; the first two fail at the post.
    if (c.pollsForEver)
      service.Script("GET", "/AcquireCounteragentResult", Reply::With(202).Header("Retry-After", "30"));
    const LateBoundObject task = NewTask();
    ASSERT_TRUE(task.Put(u"Inn", u"7700000000").ok());

    const std::size_t before = Posts();
    const CallResult failed = task.Call(u"Send");
    EXPECT_EQ(failed.error(), c.error) << failed;
    EXPECT_NE(failed.description.find(c.says), std::u16string::npos) << failed;
    EXPECT_EQ(failed.source, u"AcquireCounteragentTask.Send");
    // One failed Send makes exactly one post.
    EXPECT_EQ(Posts(), before + 1);

    // SendAsync posts anew and reports the same code and description, now with AsyncResult.Result
    // as the source.
    const CallResult pending = task.Call(u"SendAsync");
    ASSERT_TRUE(pending.ok()) << pending;
    const LateBoundObject result = pending.Object();
    const CallResult read = ztest::ResultWhenCompleted(result);
    EXPECT_EQ(read.error(), failed.error()) << read;
    EXPECT_EQ(read.source, u"AsyncResult.Result");
    EXPECT_EQ(read.description, failed.description);
    // A short real-time wait before counting, so that a further post made after the failure would
    // be seen.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Posts(), before + 2);
  }
}

}  // namespace
