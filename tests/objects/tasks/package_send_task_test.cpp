// The package send task as a host script drives it, late-bound from a box
// over the loopback service: addressing, documents from files, what one
// Send posts and signs, the shelf for large contents, the refusals that
// leave before any request, and failed posts that are never repeated.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/info/authorized_context_info.h"
#include "crypto/certificate.h"
#include "crypto/cms.h"
#include "foundation/core/utils/string/conversions.h"
#include "objects/session/box.h"
#include "operations_fixture.h"
#include "package_fixtures.h"
#include "support/cert_fixtures.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace {

namespace events = Zendra::Api::Proto::Events;
namespace info = core::zendra::api::info;
using package_fixtures::Bytes;
using package_fixtures::kOtherBox;
using package_fixtures::Metadata;
using posting_fixtures::kOwnBox;
using test_support::Reply;
using test_support::TestService;
using ztest::CallResult;
using ztest::LateBoundObject;

// The /GetBox handler serves this box with ServedBox's second argument true, unlike the other two.
// It is the one box a login session may send to.
constexpr char kTestBox[] = "b0000000-0000-0000-0000-000000000002";  // a test organization's
// Error codes compared with CallResult::error(): a login session sending to a real box, an empty
// counteragent id, and a type the task refuses.
constexpr HRESULT kCertEmpty = static_cast<HRESULT>(0x80040390u);
constexpr HRESULT kCounteragentNotFound = static_cast<HRESULT>(0x80040467u);
constexpr HRESULT kUnsupportedType = static_cast<HRESULT>(0x8004048Eu);

// The message the service made of a package: two documents of the
// catalogue's types.
std::string Created() {
  // This is the service's reply to any post. Whatever was sent, Send's package lists these two
  // documents, d-Torg12 and d-Nonformalized, each default and v1.
  fixtures::MessageBuilder message;
  for (const char* type : {"Torg12", "Nonformalized"}) {
    const std::string id = std::string("d-") + type;
    auto entity = fixtures::Attachment(id, "", 0, fixtures::Minute(1));
    auto* info = entity.mutable_documentinfo();
    *info = operations::WireRecord(fixtures::kMessageId, id);
    info->set_typenamedid(type);
    info->set_documentfunction("default");
    info->set_version("v1");
    message.Add(std::move(entity));
  }
  return message.Build()->SerializeAsString();
}

// Widens each byte to one char16_t, which keeps ASCII text such as the box ids unchanged.
std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class PackageSendTaskTest : public ::testing::Test {
 protected:
  // Members are built before this body runs. issued comes from ca, so ca must stay declared before
  // it, and service exists before it is scripted.
  PackageSendTaskTest() {
    // Installs the issued certificate in the user store, where Box(true) finds it by thumbprint.
    ztest::Install(issued, ztest::StoreLocation::User);
    // Six metadata fields for the catalogue's types; only TotalSum has its flag set to true.
    service.Script("GET", "/V2/GetDocumentTypes",
                   Reply::With(200, package_fixtures::Catalogue({{"FileName", 1, false},
                                                                 {"DocumentNumber", 1, false},
                                                                 {"DocumentDate", 1, false},
                                                                 {"TotalSum", 1, true},
                                                                 {"Grounds", 1, false},
                                                                 {"TotalVat", 1, false}})));
    // A box is matched by its id anywhere in the request target. Any other id gets 404, which
    // fails a counteragent lookup.
    service.Handle("GET", "/GetBox", [this](const test_support::Received& request, std::size_t) {
      if (request.target.find(kOtherBox) != std::string::npos)
        return Reply::With(200, package_fixtures::ServedBox(kOtherBox, false));
      if (request.target.find(kTestBox) != std::string::npos)
        return Reply::With(200, package_fixtures::ServedBox(kTestBox, true));
      if (request.target.find(kOwnBox) != std::string::npos)
        return Reply::With(200, package_fixtures::ServedBox(kOwnBox, false));
      return Reply::With(404, "no such box");
    });
    service.Script("POST", "/V3/PostMessage", Reply::With(200, Created()));
  }

  // The box object of a certificate or a login session.
  LateBoundObject Box(bool withCertificate) {
    // Without a certificate the context is a login session; with one, the installed certificate
    // signs.
    ATL::CComPtr<IBox> box = CBox::Wrap(posting_fixtures::MakeContext(
        service.url(), withCertificate ? core::utils::crypto::FindPersonalCertificate(issued.thumbprint) : nullptr));
    return LateBoundObject(box.p);
  }

  LateBoundObject NewTask(bool withCertificate = true) {
    const CallResult task = Box(withCertificate).Call(u"CreatePackageSendTask");
    EXPECT_TRUE(task.ok()) << task;
    return task.Object();
  }

  // A file of `content` in the test's home directory.
  std::u16string File(const std::string& name, const std::string& content) {
    const auto path = std::filesystem::path(home.path()) / name;
    std::ofstream(path, std::ios::binary) << content;
    return U16(path.string());
  }

  // Matching by prefix also catches posts whose target carries a query string, such as the
  // operation id.
  std::vector<test_support::Received> Sent(std::string_view prefix) const { return service.requests(prefix); }

  events::MessageToPost Posted(std::size_t index = 0) const {
    events::MessageToPost posted;
    // at() throws if fewer than index+1 posts were made.
    EXPECT_TRUE(posted.ParseFromString(Sent("/V3/PostMessage").at(index).body));
    return posted;
  }

  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  ztest::IssuedCertificate issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Seller"}}));
  TestService service;
};

TEST_F(PackageSendTaskTest, ATorg12FileGoesOutSignedWithItsHeaderValues) {
  // Recording starts before the task, so its creation is the first event.
  views_test::RecordedEvents events;
  const LateBoundObject task = NewTask();

  // A new task reads its defaults.
  for (const char16_t* text : {u"CounteragentId", u"FromDepartmentId", u"ToDepartmentId", u"ProxyBoxId",
                               u"ProxyDepartmentId", u"OperationId", u"SaveContentPath"})
    EXPECT_EQ(task.Get(text).Text(), u"") << views_test::Utf8(text);
  for (const char16_t* flag : {u"IsDraft", u"IsInternal", u"LockPackage", u"DelaySend", u"UseShelf"}) {
    const CallResult read = task.Get(flag);
    EXPECT_EQ(read.vt(), VT_BOOL);
    EXPECT_FALSE(read.Bool()) << views_test::Utf8(flag);
  }
  EXPECT_EQ(task.Get(u"DocumentsToSend").Object().Get(u"Count").Long(), 0);
  // What is put into the two ignored properties changes nothing.
  EXPECT_TRUE(task.Put(u"SaveContentPath", u"/tmp/x").ok());
  EXPECT_TRUE(task.Put(u"UseShelf", true).ok());
  EXPECT_EQ(task.Get(u"SaveContentPath").Text(), u"");
  EXPECT_FALSE(task.Get(u"UseShelf").Bool());
  // A null encrypt certificate is accepted without error.
  EXPECT_TRUE(task.Call(u"AddEncryptCertificate", {static_cast<IDispatch*>(nullptr)}).ok());

  ASSERT_TRUE(task.Put(u"CounteragentId", U16(kOtherBox)).ok());
  // The "&" is percent-encoded in the post's query string, as checked below.
  ASSERT_TRUE(task.Put(u"OperationId", u"a&b").ok());
  const CallResult added = task.Call(u"AddDocumentFromFile", {u"Torg12", File("waybill.pdf", "waybill")});
  ASSERT_TRUE(added.ok()) << added;
  const LateBoundObject torg12 = added.Object();
  EXPECT_EQ(torg12.Get(u"FileName").Text(), u"waybill.pdf");
  ASSERT_TRUE(torg12.Put(u"DocumentNumber", u"12").ok());
  // Total is set as a number and posted as TotalSum in fixed notation with six decimals, so 12.5
  // becomes "12.500000".
  ASSERT_TRUE(torg12.Put(u"Total", 12.5).ok());
  // Vat is given as text and posted as TotalVat unchanged, comma included.
  ASSERT_TRUE(torg12.Put(u"Vat", u"2,08").ok());
  const LateBoundObject documents = task.Get(u"DocumentsToSend").Object();
  EXPECT_EQ(documents.Get(u"Count").Long(), 1);
  // GetItem returns the very object that AddDocumentFromFile returned.
  EXPECT_EQ(documents.Call(u"GetItem", {0}).Object().get(), torg12.get());

  const CallResult package = task.Call(u"Send");
  ASSERT_TRUE(package.ok()) << package.ToString();
  // The returned package holds the two documents of the service's reply, although only one was
  // sent.
  EXPECT_EQ(package.Object().Get(u"Documents").Object().Get(u"Count").Long(), 2);

  const auto posts = Sent("/V3/PostMessage");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].target, "/V3/PostMessage?operationId=a%26b");
  const auto posted = Posted();
  EXPECT_EQ(posted.fromboxid(), kOwnBox);
  EXPECT_EQ(posted.toboxid(), kOtherBox);
  EXPECT_FALSE(posted.isdraft() || posted.isinternal() || posted.delaysend() || posted.lockdraft() ||
               posted.strictdraftvalidation());
  EXPECT_EQ(posted.lockmode(), events::None);
  ASSERT_EQ(posted.documentattachments_size(), 1);
  const auto& document = posted.documentattachments(0);
  EXPECT_EQ(document.typenamedid(), "Torg12");
  EXPECT_EQ(document.function(), "default");
  EXPECT_EQ(document.version(), "v1");
  // Only fields with a value are listed. The unset date posts as "01.01.0001", and Grounds, never
  // set, is absent.
  const std::vector<std::pair<std::string, std::string>> expected = {{"FileName", "waybill.pdf"},
                                                                     {"DocumentNumber", "12"},
                                                                     {"DocumentDate", "01.01.0001"},
                                                                     {"TotalSum", "12.500000"},
                                                                     {"TotalVat", "2,08"}};
  EXPECT_EQ(Metadata(document), expected);
  const auto& content = document.signedcontent();
  EXPECT_EQ(content.content(), "waybill");
  // A certificate session signs for real, with no test-signature flag and no power of attorney.
  EXPECT_FALSE(content.has_signwithtestsignature() || content.has_powerofattorney());
  EXPECT_TRUE(core::utils::crypto::VerifyDetachedSignature(Bytes(content.signature()), Bytes("waybill")));

  // Exactly three events, in call order; the property reads and puts in between record none.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"Box.CreatePackageSendTask", "PackageSendTask.AddDocumentFromFile",
                                                     "PackageSendTask.Send"}));
}

TEST_F(PackageSendTaskTest, LargeContentGoesThroughTheShelfAndAFailingPartStopsThePost) {
  // One byte over 1024000, large enough that its content goes through the shelf.
  const std::string large(1024001, 'x');
  // Three uploads succeed and the fourth fails; the first Send uses up the three.
  service.Script("POST", "/ShelfUpload", {Reply::With(200), Reply::With(200), Reply::With(200),
                                          Reply::With(500, "shelf down")});
  const LateBoundObject task = NewTask();
  ASSERT_TRUE(task.Call(u"AddDocumentFromFileRaw", {u"Nonformalized", File("big.bin", large)}).ok());

  ASSERT_TRUE(task.Call(u"Send").ok());
  EXPECT_EQ(Sent("/ShelfUpload").size(), 3u);
  const auto content = Posted().documentattachments(0).signedcontent();
  EXPECT_FALSE(content.has_content());
  // The post carries the shelf name in place of the content, yet the signature covers the whole
  // content.
  EXPECT_FALSE(content.nameonshelf().empty());
  EXPECT_TRUE(core::utils::crypto::VerifyDetachedSignature(Bytes(content.signature()), Bytes(large)));

  // The second Send's upload meets the failing reply, and no second post is made.
  const CallResult failed = task.Call(u"Send");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(Sent("/V3/PostMessage").size(), 1u);
}

TEST_F(PackageSendTaskTest, LoginSessionsMarkTestPackagesAndRefuseRealOnes) {
  for (const bool testRecipient : {true, false}) {
    SCOPED_TRACE(testRecipient ? "test box" : "real box");
    const std::size_t before = Sent("/V3/PostMessage").size();
    const LateBoundObject task = NewTask(false);
    ASSERT_TRUE(task.Put(u"CounteragentId", U16(testRecipient ? kTestBox : kOtherBox)).ok());
    ASSERT_TRUE(task.Call(u"AddDocumentFromFile", {u"Torg12", File("t.pdf", "a")}).ok());
    const CallResult sent = task.Call(u"Send");
    if (testRecipient) {
      ASSERT_TRUE(sent.ok()) << sent;
      // Posts from earlier passes come first, so before is the index of this pass's post.
      const auto content = Posted(before).documentattachments(0).signedcontent();
      // To a test box, a login session posts a flag asking for a test signature in place of a
      // signature.
      EXPECT_TRUE(content.signwithtestsignature());
      EXPECT_FALSE(content.has_signature());
    } else {
      // To a real box, a login session is refused with kCertEmpty before anything is posted.
      EXPECT_EQ(sent.error(), kCertEmpty) << sent;
      EXPECT_EQ(Sent("/V3/PostMessage").size(), before);
    }
  }
}

TEST_F(PackageSendTaskTest, RecipientsAreLookedUpWhenSetAndTheOwnBoxMakesTheMessageInternal) {
  const LateBoundObject task = NewTask();
  ASSERT_TRUE(task.Put(u"CounteragentId", U16(kOtherBox)).ok());

  const CallResult unknown = task.Put(u"CounteragentId", u"c0000000-0000-0000-0000-000000000001");
  // An id the service does not know fails the Put, but with a different error from the one an
  // empty id gets.
  EXPECT_FALSE(unknown.ok());
  EXPECT_NE(unknown.error(), kCounteragentNotFound);
  const CallResult empty = task.Put(u"CounteragentId", u"");
  EXPECT_EQ(empty.error(), kCounteragentNotFound);
  EXPECT_NE(empty.description.find(u"BOXID: \"00000000-0000-0000-0000-000000000000\""), std::u16string::npos)
      << empty;
  // Both refused Puts left the earlier recipient in place.
  EXPECT_EQ(task.Get(u"CounteragentId").Text(), U16(kOtherBox));

  // The own box as counteragent makes the message internal and another box clears that. Setting
  // IsInternal in turn makes the own box the counteragent.
  ASSERT_TRUE(task.Put(u"CounteragentId", U16(kOwnBox)).ok());
  EXPECT_TRUE(task.Get(u"IsInternal").Bool());
  ASSERT_TRUE(task.Put(u"CounteragentId", U16(kOtherBox)).ok());
  EXPECT_FALSE(task.Get(u"IsInternal").Bool());
  ASSERT_TRUE(task.Put(u"IsInternal", true).ok());
  EXPECT_EQ(task.Get(u"CounteragentId").Text(), U16(kOwnBox));

  ASSERT_TRUE(task.Put(u"LockPackage", true).ok());
  EXPECT_TRUE(task.Get(u"LockPackage").Bool());
  ASSERT_TRUE(task.Call(u"AddDocumentFromFile", {u"Torg12", File("t.pdf", "a")}).ok());
  ASSERT_TRUE(task.Call(u"Send").ok());
  // The internal message carries no recipient box, and LockPackage is posted as the Full lock
  // mode.
  EXPECT_TRUE(Posted().isinternal());
  EXPECT_FALSE(Posted().has_toboxid());
  EXPECT_EQ(Posted().lockmode(), events::Full);
}

TEST_F(PackageSendTaskTest, RefusedDocumentsLeaveBeforeAnyRequest) {
  views_test::RecordedEvents events;
  const LateBoundObject task = NewTask();
  // Drops the task creation event, so only the five refusals are counted below.
  events.Take();
  // AddDocument refuses Torg12 as well, although AddDocumentFromFile takes it.
  for (const char16_t* type : {u"Torg12", u"invoice", u"Receipt", u"Document", u"Unknown"}) {
    const CallResult refused = task.Call(u"AddDocument", {type});
    EXPECT_EQ(refused.error(), kUnsupportedType) << views_test::Utf8(type);
    EXPECT_EQ(refused.source, u"PackageSendTask.AddDocument");
  }
  // Each refusal is still recorded as an event.
  EXPECT_EQ(events.Take().size(), 5u);
  const CallResult missing = task.Call(u"AddDocumentFromFile", {u"Torg12", u"/no/such/file.pdf"});
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(task.Get(u"DocumentsToSend").Object().Get(u"Count").Long(), 0);

  // A "Document" goes out only under a type the catalogue has.
  const CallResult added = task.Call(u"AddDocumentFromFile", {u"Document", File("d.xml", "<d/>")});
  ASSERT_TRUE(added.ok()) << added;
  const LateBoundObject document = added.Object();
  // The type name is checked at Send, not at Put; an empty name and a name missing from the
  // catalogue are both refused.
  for (const char16_t* typeNamedId : {u"", u"Torg-12"}) {
    ASSERT_TRUE(document.Put(u"TypeNamedId", typeNamedId).ok());
    EXPECT_EQ(task.Call(u"Send").error(), kUnsupportedType);
  }
  ASSERT_TRUE(document.Put(u"TypeNamedId", u"Nonformalized").ok());
  // A function the catalogue lacks is refused too, and none of these refusals reached the post or
  // the shelf.
  ASSERT_TRUE(document.Put(u"Function", u"defualt").ok());
  EXPECT_EQ(task.Call(u"Send").error(), kUnsupportedType);
  EXPECT_TRUE(Sent("/V3/PostMessage").empty());
  EXPECT_TRUE(Sent("/ShelfUpload").empty());

  // An empty Function is accepted where an unknown one is not.
  ASSERT_TRUE(document.Put(u"Function", u"").ok());
  ASSERT_TRUE(task.Call(u"Send").ok());
  EXPECT_EQ(Posted().documentattachments(0).typenamedid(), "Nonformalized");
}

TEST_F(PackageSendTaskTest, APowerOfAttorneyFromBase64GoesWithEverySignedDocument) {
  const std::string xml = "<poa/>";
  const ztest::Der xmlBytes(xml.begin(), xml.end());
  // A detached signature over the XML, made with the issued certificate.
  const ztest::Der signature = ztest::SignedByAll(xmlBytes, {&issued});
  const LateBoundObject task = NewTask();
  ASSERT_TRUE(task.Call(u"AddDocumentFromFile", {u"Torg12", File("t.pdf", "a")}).ok());
  ASSERT_TRUE(task.Call(u"AddDocumentFromFileRaw", {u"Nonformalized", File("n.pdf", "b")}).ok());
  const LateBoundObject attach = task.Get(u"PowerOfAttorneyToAttach").Object();
  const auto base64 = [](const ztest::Der& der) {
    return U16(core::utils::string::ToBase64(reinterpret_cast<const std::byte*>(der.data()), der.size()));
  };
  const CallResult loaded = attach.Call(u"LoadFromBase64", {base64(xmlBytes), base64(signature)});
  ASSERT_TRUE(loaded.ok()) << loaded;
  // Another read is another object over the same choice.
  EXPECT_EQ(task.Get(u"PowerOfAttorneyToAttach").Object().Get(u"SendingType").Text(), u"File");

  ASSERT_TRUE(task.Call(u"Send").ok());
  const auto signedPost = Posted(0);
  ASSERT_EQ(signedPost.documentattachments_size(), 2);
  // Both documents, the one added from a file and the raw one, carry the power of attorney as a
  // file with its signed content rather than the default.
  for (const auto& document : signedPost.documentattachments()) {
    const auto& attached = document.signedcontent().powerofattorney();
    EXPECT_FALSE(attached.usedefault());
    EXPECT_TRUE(attached.sendingtypefile());
    EXPECT_TRUE(attached.has_signedcontent());
  }

  // With DelaySend, the documents go out unsigned and without the power of attorney.
  ASSERT_TRUE(task.Put(u"DelaySend", true).ok());
  ASSERT_TRUE(task.Call(u"Send").ok());
  const auto delayedPost = Posted(1);
  for (const auto& document : delayedPost.documentattachments()) {
    EXPECT_FALSE(document.signedcontent().has_powerofattorney());
    EXPECT_FALSE(document.signedcontent().has_signature());
  }
}

// A post that fails is reported once, through Send or through the result of
// SendAsync, and never repeated; the host's next Send posts the same body
// under the same operation id.
TEST_F(PackageSendTaskTest, AFailedPostIsReportedOnceAndNeverRepeated) {
  struct Case {
    const char* name;
    Reply reply;
    bool async;
  };
  const Case cases[] = {
      {"dropped, Send", Reply::Dropped(), false},
      {"dropped, SendAsync", Reply::Dropped(), true},
      {"500, Send", Reply::With(500, "down"), false},
      {"500, SendAsync", Reply::With(500, "down"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's failing reply answers the first post, and the normal message answers the next.
    service.Script("POST", "/V3/PostMessage", {c.reply, Reply::With(200, Created())});
    const std::size_t before = Sent("/V3/PostMessage").size();
    const LateBoundObject task = NewTask();
    ASSERT_TRUE(task.Put(u"OperationId", u"op-1").ok());
    ASSERT_TRUE(task.Call(u"AddDocumentFromFile", {u"Torg12", File("t.pdf", "a")}).ok());

    CallResult failed;
    if (c.async) {
      const CallResult pending = task.Call(u"SendAsync");
      ASSERT_TRUE(pending.ok()) << pending;
      failed = ztest::ResultWhenCompleted(pending.Object());
      EXPECT_EQ(failed.source, u"AsyncResult.Result");
    } else {
      failed = task.Call(u"Send");
    }
    EXPECT_FALSE(failed.ok());
    auto posts = Sent("/V3/PostMessage");
    // One post for the failed send, so it was not retried.
    ASSERT_EQ(posts.size(), before + 1);

    ASSERT_TRUE(task.Call(u"Send").ok());
    posts = Sent("/V3/PostMessage");
    ASSERT_EQ(posts.size(), before + 2);
    // The second post keeps the first one's operation id, query string included.
    EXPECT_EQ(posts[before + 1].target, "/V3/PostMessage?operationId=op-1");
    EXPECT_EQ(posts[before + 1].target, posts[before].target);
    // The same document, the same content; only the signature's time may differ.
    events::MessageToPost first = Posted(before), second = Posted(before + 1);
    // Signatures are cleared on both copies before the bodies are compared byte for byte.
    first.mutable_documentattachments(0)->mutable_signedcontent()->clear_signature();
    second.mutable_documentattachments(0)->mutable_signedcontent()->clear_signature();
    EXPECT_EQ(first.SerializeAsString(), second.SerializeAsString());
  }
}

TEST_F(PackageSendTaskTest, APostHeldPastTheReceiveTimeOutFailsTheBackgroundSendOnce) {
  test_support::Gate gate;
  // The first reply is held until the gate opens; the second answers a later post.
  service.Script("POST", "/V3/PostMessage",
                 {Reply::With(200, "late").Until(gate),
                  Reply::With(200, Created())});
  const LateBoundObject task = NewTask();
  ASSERT_TRUE(task.Call(u"AddDocumentFromFile", {u"Torg12", File("t.pdf", "a")}).ok());
  const CallResult pending = task.Call(u"SendAsync");
  ASSERT_TRUE(pending.ok());
  // The background send gives up while the reply is held and reports a failure.
  const CallResult failed = ztest::ResultWhenCompleted(pending.Object());
  EXPECT_FALSE(failed.ok());
  // Releasing the held reply causes no further post.
  gate.Open();
  EXPECT_EQ(Sent("/V3/PostMessage").size(), 1u);
  ASSERT_TRUE(task.Call(u"Send").ok());
  EXPECT_EQ(Sent("/V3/PostMessage").size(), 2u);
}

// While a background send converts the message (here: uploads a large
// content), a document's setter waits, so the post carries what was set
// before SendAsync.
TEST_F(PackageSendTaskTest, ChangesWaitWhileABackgroundSendConverts) {
  test_support::Gate gate;
  // Every shelf upload is held until the gate opens.
  service.Script("POST", "/ShelfUpload", Reply::With(200).Until(gate));
  const LateBoundObject task = NewTask();
  const LateBoundObject document =
      task.Call(u"AddDocumentFromFileRaw", {u"Nonformalized", File("big.bin", std::string(600000, 'x'))}).Object();
  ASSERT_TRUE(document.Put(u"comment", u"before").ok());

  const CallResult pending = task.Call(u"SendAsync");
  ASSERT_TRUE(pending.ok());
  while (Sent("/ShelfUpload").empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto change = std::async(std::launch::async, [&] { return document.Put(u"comment", u"after").ok(); });
  // The setter is still blocked after 300 ms.
  EXPECT_EQ(change.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  gate.Open();
  // Once the gate opens, the setter completes and succeeds.
  EXPECT_TRUE(change.get());
  ASSERT_TRUE(ztest::ResultWhenCompleted(pending.Object()).ok());
  EXPECT_EQ(Posted().documentattachments(0).comment(), "before");
}

}  // namespace
