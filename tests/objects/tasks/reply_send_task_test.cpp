// The reply tasks as a host script drives them, late-bound: made by a
// document or a package, filled through their content objects, and sent to
// the loopback service, whose generation requests and posted patches are
// checked. Documents are served as the service records them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "addin/details/host_level.h"
#include "core/api/get_documents.h"
#include "crypto/certificate_storage.h"
#include "objects/document/document_package.h"
#include "objects/session/box.h"
#include "patch_task_fixture.h"
#include "support/cert_fixtures.h"
#include "support/platform_home.h"
#include "tests/addin/host_level_for.h"
#include "tests/telemetry/metrics/recording_sink.h"
#include "zendra/api/proto/employees/employees.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace {

using namespace std::chrono_literals;
using namespace patch_tasks;
using core::zendra::document::Document;
using ztest::CallResult;
using ztest::LateBoundObject;

// HRESULT that the creators return when no document can take the reply that was asked for.
constexpr HRESULT kNoDocuments = static_cast<HRESULT>(0x80040652u);
// HRESULT expected when the sender's signature does not match the decrypted content under
// certificate sign-in.
constexpr HRESULT kSignatureMismatch = static_cast<HRESULT>(0x80040392u);
constexpr char kGenerated[] = "<generated reply/>";
constexpr char kRevocationRequest[] = "0000000r-eeee-eeee-eeee-eeeeeeeeeeee";

using Tune = std::function<void(proto::Documents::Document&)>;

// Copies the DER bytes one to one into a string, so they can be served as a download body.
std::string Text(const ztest::Der& der) { return std::string(der.begin(), der.end()); }

// Count is read once, then GetItem is called with zero-based indexes; an empty collection yields
// an empty vector.
std::vector<LateBoundObject> Elements(const LateBoundObject& collection) {
  std::vector<LateBoundObject> elements;
  const LONG count = collection.Get(u"Count").Long();
  for (LONG i = 0; i < count; ++i) elements.push_back(collection.Call(u"GetItem", {static_cast<int>(i)}).Object());
  return elements;
}

// Polls IsCompleted every 5 ms for up to 30 s; on timeout it returns false, so the caller's ASSERT
// fails instead of hanging.
bool WaitCompleted(const LateBoundObject& result) {
  for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(5ms))
    if (result.Get(u"IsCompleted").Long() != 0) return true;
  return false;
}

// The box's signature is awaited: it may sign or refuse.
void AwaitsSignature(proto::Documents::Document& record) {
  record.set_revocationstatus(proto::Documents::RevocationStatusNone);
  record.set_sendersignaturestatus(proto::Documents::SenderSignatureCheckedAndValid);
  record.set_recipientresponsestatus(proto::Documents::WaitingForRecipientSignature);
}
// Signed by both sides: this box may ask to revoke it, and can no longer sign it.
void Revocable(proto::Documents::Document& record) {
  record.set_revocationstatus(proto::Documents::RevocationStatusNone);
  record.set_sendersignaturestatus(proto::Documents::SenderSignatureCheckedAndValid);
  record.set_recipientresponsestatus(proto::Documents::WithRecipientSignature);
}
// The other party asks this box to revoke it.
void RevocationAsked(proto::Documents::Document& record) {
  Revocable(record);
  record.set_revocationstatus(proto::Documents::RequestsMyRevocation);
}

// The fixture signs in by certificate and answers entity downloads from `downloads`; unlike the
// patch task fixture, it makes no task until a test asks a document or package for one.
class ReplyTasks : public PatchService {
 protected:
  ReplyTasks() {
    ztest::Install(issued, ztest::StoreLocation::User);
    auto catalogue = proto::Documents::Types::GetDocumentTypesResponseV2();
    *catalogue.add_documenttypes() = document_fixtures::UtdType();
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, catalogue.SerializeAsString()));
    service.Script("GET", "/GetMyEmployee", Reply::With(200, EmployeeReply("Главный бухгалтер")));
    ServeReplies(kGenerated);
    // Downloads are answered per entity id from `downloads`, and any other entity gets the default
    // bytes; the lock is taken because Encrypted fills the map from the test thread.
    service.Handle("GET", "/V4/GetEntityContent", [this](const Received& request, std::size_t) {
      std::lock_guard guard(lock);
      const auto found = downloads.find(QueryValue(request.target, "entityId"));
      return Reply::With(200, found == downloads.end() ? std::string("the entity's bytes") : found->second);
    });
    // Certificate sign-in is the default; Connect(false) switches to a login.
    Connect(true);
  }

  // The box signed in by the certificate or by login.
  void Connect(bool byCertificate) {
    // Only signs in; tasks are made later from documents or packages, so nothing needs to be
    // rebuilt here.
    SignIn(byCertificate, issued.thumbprint);
  }

  // Message `m` with one inbound UTD per tune, entities m*10+1, m*10+2, ...;
  // `children` are further entities of the message.
  std::list<std::shared_ptr<Document>> ServeMessage(int m, const std::vector<Tune>& tunes,
                                                    const std::vector<proto::Events::Entity>& children = {},
                                                    bool draft = false) {
    std::vector<int> numbers;
    // Entity numbers are m*10+i+1; for example, m=2 with three tunes gives entities 21, 22 and 23.
    for (std::size_t i = 0; i < tunes.size(); ++i) numbers.push_back(m * 10 + static_cast<int>(i) + 1);
    auto letter = Letter(MessageId(m), numbers);
    for (std::size_t i = 0; i < tunes.size(); ++i)
      tunes[i](*letter.mutable_entities(static_cast<int>(i))->mutable_documentinfo());
    // Children follow the documents, so they never shift the document indexes above.
    for (const auto& child : children) *letter.add_entities() = child;
    // The draft flag marks the whole message, not a single document.
    if (draft) letter.set_messagetype(proto::Documents::Draft);
    Serve(letter);
    // Children are attachments rather than documents, so the count expected is one per tune.
    auto documents = core::zendra::api::GetDocuments(context).GetByMessageId(MessageId(m));
    EXPECT_EQ(documents.size(), tunes.size());
    return documents;
  }

  LateBoundObject Single(int m, const Tune& tune, const std::vector<proto::Events::Entity>& children = {}) {
    // The first document of a one-tune message, which is entity m*10+1.
    return Object(ServeMessage(m, {tune}, children).front());
  }

  LateBoundObject Package(int m, const std::vector<Tune>& tunes,
                          const std::vector<proto::Events::Entity>& children = {}, bool draft = false) {
    // The package wraps every document of the message, in the order that GetByMessageId returns
    // them.
    return LateBoundObject(CDocumentPackage::Wrap(ServeMessage(m, tunes, children, draft), context).p);
  }

  // An inbound document of message `m` whose content is encrypted for this
  // box and whose sender's signature, not checked by the service, is made
  // over `signedBytes`.
  LateBoundObject Encrypted(int m, const ztest::Der& signedBytes) {
    // The document's plain content; a sender signature over these same bytes is one that matches.
    const ztest::Der content{'a', 'c', 't'};
    // Matches ServeMessage's numbering for the only document of message m.
    const std::string entity = EntityId(m * 10 + 1);
    {
      std::lock_guard guard(lock);
      // The entity downloads as an envelope for the issued certificate, so this box can decrypt
      // it.
      downloads[entity] = Text(ztest::EnvelopeFor(content, {&issued}));
      // The signature entity, id "s" plus the entity id, downloads a signature by the sender over
      // signedBytes; it matches only when signedBytes equals the content.
      downloads["s" + entity] = Text(ztest::SignedByAll(signedBytes, {&sender}));
    }
    // The signature entity names the document entity as its parent and is made by the sender's
    // box.
    auto signature = fixtures::Signature("s" + entity, entity, fixtures::Minute(9));
    signature.set_signerboxid(fixtures::kSenderBox);
    return Single(
        m,
        [](proto::Documents::Document& record) {
          AwaitsSignature(record);
          record.set_isencryptedcontent(true);
          // Unchecked by the service, so the task verifies the signature itself and posts the
          // outcome as a signature verification.
          record.set_sendersignaturestatus(proto::Documents::SenderSignatureUnchecked);
        },
        {signature});
  }

  // Builds the counterparty's revocation request as a child attachment of the given document
  // entity.
  static proto::Events::Entity RevocationRequestOf(int entity) {
    return fixtures::Attachment(kRevocationRequest, EntityId(entity), 29, fixtures::Minute(5));
  }

  // Reports a failed call where it happened and still returns its object, so the test can go on.
  static LateBoundObject Made(const CallResult& made) {
    EXPECT_TRUE(made.ok()) << made;
    return made.Object();
  }

  // The event variables of each recorded statistic, by "category.action".
  std::multimap<std::string, std::map<std::string, std::string>> TakeEvents() {
    std::multimap<std::string, std::map<std::string, std::string>> taken;
    // Without RecordEvents, nothing was recorded and the map is empty.
    if (!recording) return taken;
    for (const auto& event : recording->Take()) {
      std::map<std::string, std::string> variables;
      for (const auto& variable : event.variables) {
        // String variables are kept as they are; JSON variables are kept as their dumped text, so
        // an array can be parsed back; other value kinds are skipped.
        if (const auto* text = std::get_if<std::string>(&variable.value)) variables[variable.name] = *text;
        if (const auto* json = std::get_if<nlohmann::json>(&variable.value)) variables[variable.name] = json->dump();
      }
      // A multimap, since the same category and action may be reported more than once.
      taken.emplace(event.category + "." + event.action, std::move(variables));
    }
    return taken;
  }

  // Starts recording only from this call, so events of the setup that comes before it are left
  // out.
  void RecordEvents() { recording.emplace("ZN_Statistics"); }

  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  // RSA: an envelope for an EC key offers no recipient key to decrypt with.
  ztest::IssuedCertificate issued =
      ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Signer"}}, ztest::KeyKind::Rsa));
  // The sender signs the download served as the sender's signature; it needs no decryption key, so
  // it keeps the default key kind.
  ztest::IssuedCertificate sender = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Sender"}}));
  // Filled by Encrypted and read by the download handler.
  std::map<std::string, std::string> downloads;  // guarded by `lock`
  // Empty until RecordEvents is called.
  std::optional<metrics_test::TopicRecording> recording;
};

TEST_F(ReplyTasks, ADocumentsDefaultTaskAcceptsItThroughOneAcceptanceContent) {
  const LateBoundObject document = Single(1, AwaitsSignature);
  // With no argument, the document makes its default reply, which here is an acceptance.
  const LateBoundObject task = Made(document.Call(u"CreateReplySendTask"));

  const CallResult content = task.Get(u"Content");
  ASSERT_TRUE(content.ok()) << content;
  EXPECT_EQ(content.Object().Get(u"Type").Text(), u"DocumentSignature");
  ATL::CComQIPtr<IAcceptanceContent> acceptance(content.value.pdispVal);
  EXPECT_TRUE(acceptance);
  // Each read returns the same content object.
  EXPECT_EQ(task.Get(u"Content").value.pdispVal, content.value.pdispVal);

  const CallResult checked = task.Call(u"ValidateContent");
  ASSERT_TRUE(checked.ok()) << checked;
  // ValidateContent returns a collection of errors, which is empty for a plain acceptance.
  EXPECT_EQ(checked.Object().Get(u"Count").Long(), 0);

  ASSERT_TRUE(task.Call(u"Send").ok());
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches[0].patch.messageid(), MessageId(1));
  ASSERT_EQ(patches[0].patch.signatures_size(), 1);
  // The signature's parent is entity 11, the only document of message 1.
  EXPECT_EQ(patches[0].patch.signatures(0).parententityid(), EntityId(11));
}

TEST_F(ReplyTasks, TheTypeNameIsExactAndCheckedAfterTheSignatures) {
  // A sender's signature that verifies: its result is posted, then the name is refused.
  const LateBoundObject document = Encrypted(1, {'a', 'c', 't'});
  for (const char* member : {"CreateReplySendTask", "CreateReplySendTask2"}) {
    SCOPED_TRACE(member);
    // The member name is widened byte by byte, which is enough for these ASCII names.
    const std::u16string name(member, member + std::char_traits<char>::length(member));
    const std::size_t before = Patches().size();
    // The reply name is matched case-sensitively, so a lowercase name is refused as an unsupported
    // value.
    const CallResult refused = document.Call(name.c_str(), {u"acceptdocument"});
    EXPECT_EQ(refused.error(), kUnsupportedEnumValue) << refused;
    EXPECT_EQ(refused.source, u"DocumentBase." + name);
    const auto patches = Patches();
    // Each call posts one more verification before it refuses the name, so the check of the
    // signatures runs first.
    ASSERT_EQ(patches.size(), before + 1);
    ASSERT_EQ(patches.back().patch.signatureverifications_size(), 1);
    EXPECT_TRUE(patches.back().patch.signatureverifications(0).isvalid());
  }
}

TEST_F(ReplyTasks, ASenderSignatureThatDoesNotMatchStopsTheTaskOnlyUnderACertificate) {
  // Signed over different bytes, so the sender's signature does not match the content.
  const LateBoundObject document = Encrypted(1, {'x'});
  const CallResult refused = document.Call(u"CreateReplySendTask");
  EXPECT_EQ(refused.error(), kSignatureMismatch) << refused;
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 1u);
  ASSERT_EQ(patches[0].patch.signatureverifications_size(), 1);
  // The failed check is still posted as an invalid verification before the creation fails.
  EXPECT_FALSE(patches[0].patch.signatureverifications(0).isvalid());

  Connect(false);
  const LateBoundObject underLogin = Encrypted(2, {'x'});
  const CallResult made = underLogin.Call(u"CreateReplySendTask");
  // Under a login the mismatch does not stop the task, and no verification is posted.
  EXPECT_NE(made.error(), kSignatureMismatch) << made;
  EXPECT_EQ(Patches().size(), 1u) << "no check is posted under a login";
}

TEST_F(ReplyTasks, APackageRepliesForTheDocumentsThatTakeTheReplyInPackageOrder) {
  const LateBoundObject package = Package(1, {AwaitsSignature, Revocable, AwaitsSignature});
  const auto documents = Elements(package.Get(u"Documents").Object());
  ASSERT_EQ(documents.size(), 3u);

  // Only documents 0 and 2 await a signature, so the default acceptance takes those two and skips
  // the revocable one.
  const LateBoundObject task = Made(package.Call(u"CreateReplySendTask2"));
  const LateBoundObject items = task.Get(u"ContentItems").Object();
  // ContentItems returns the same collection object on each read.
  EXPECT_EQ(task.Get(u"ContentItems").value.pdispVal, items.get());
  const auto elements = Elements(items);
  ASSERT_EQ(elements.size(), 2u);
  const std::vector<std::size_t> expected{0, 2};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(elements[i].Get(u"Document").Object().Get(u"DocumentId").Text(),
              documents[expected[i]].Get(u"DocumentId").Text());
    const CallResult reply = elements[i].Get(u"Reply");
    ASSERT_TRUE(reply.ok()) << reply;
    EXPECT_TRUE(ATL::CComQIPtr<IAcceptanceToSend>(reply.value.pdispVal));
  }

  // The first form shows the same items through one package content.
  const LateBoundObject content = Made(package.Call(u"CreateReplySendTask")).Get(u"Content").Object();
  EXPECT_EQ(content.Get(u"Type").Text(), u"PackageContent");
  ATL::CComPtr<IUnknown> base;
  // The package content does not answer IBaseContent.
  EXPECT_EQ(content.get()->QueryInterface(IID_IBaseContent, reinterpret_cast<void**>(&base)), E_NOINTERFACE);
  const auto contentItems = Elements(content.Get(u"ContentItems").Object());
  ASSERT_EQ(contentItems.size(), 2u);
  const LateBoundObject reply = contentItems[1].Get(u"Reply").Object();
  // An item's Content is the same object as its reply's Content.
  EXPECT_EQ(contentItems[1].Get(u"Content").value.pdispVal, reply.Get(u"Content").value.pdispVal);
}

TEST_F(ReplyTasks, AReplyNoDocumentCanTakeAsAskedFailsCreation) {
  const struct {
    const char* name;
    std::function<LateBoundObject()> make;
    const char16_t* member;
  } cases[] = {
      {"one document carries the other party's request",
       [&] { return Package(1, {Revocable, RevocationAsked}, {RevocationRequestOf(12)}); }, u"CreateReplySendTask"},
      {"the first document is a draft",
       [&] { return Package(2, {Revocable, Revocable}, {}, true); },
       u"CreateReplySendTask"},
      {"an empty package", [&] { return LateBoundObject(CDocumentPackage::Wrap({}, context).p); },
       u"CreateReplySendTask2"},
      {"no document takes it", [&] { return Package(3, {AwaitsSignature}); }, u"CreateReplySendTask2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case asks for a revocation request and must fail with kNoDocuments; the source names
    // CreateReplySendTask even when CreateReplySendTask2 was called.
    const CallResult refused = c.make().Call(c.member, {u"RevocationRequest"});
    EXPECT_EQ(refused.error(), kNoDocuments) << refused;
    EXPECT_EQ(refused.source, u"DocumentPackage.CreateReplySendTask");
  }
  // A refused creation posts nothing.
  EXPECT_TRUE(Sent("/V3/PostMessagePatch").empty());
}

TEST_F(ReplyTasks, EverySendPostsTheWholeReplyWithTheTasksPowerOfAttorney) {
  const LateBoundObject package = Package(1, {AwaitsSignature, AwaitsSignature});
  const LateBoundObject task = Made(package.Call(u"CreateReplySendTask2", {u"AcceptDocument"}));
  const CallResult first = task.Get(u"PowerOfAttorneyToAttach");
  const CallResult second = task.Get(u"PowerOfAttorneyToAttach");
  ASSERT_TRUE(first.ok() && second.ok());
  // Each read makes a new wrapper, but both wrappers share one setting, as the UseDefault read
  // through the second shows.
  EXPECT_NE(first.value.pdispVal, second.value.pdispVal);
  ASSERT_TRUE(first.Object().Put(u"UseDefault", true).ok());
  EXPECT_TRUE(second.Object().Get(u"UseDefault").Bool());

  ASSERT_TRUE(task.Call(u"Send").ok());
  // Every Send posts the whole reply again; nothing is left out because an earlier send succeeded.
  ASSERT_TRUE(task.Call(u"Send").ok());
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 2u);
  // Two successful sends carry different operation ids.
  EXPECT_NE(patches[0].operationId, patches[1].operationId);
  for (const auto& [operationId, patch] : patches) {
    EXPECT_EQ(patch.messageid(), MessageId(1));
    ASSERT_EQ(patch.signatures_size(), 2);
    for (int i = 0; i < 2; ++i) {
      // Both documents are signed, entities 11 and 12, in package order, each carrying the power
      // of attorney.
      EXPECT_EQ(patch.signatures(i).parententityid(), EntityId(11 + i));
      EXPECT_TRUE(patch.signatures(i).has_powerofattorney());
    }
  }
}

TEST_F(ReplyTasks, SendAsyncCompletesWithTrueAtEveryHostLevel) {
  // The send must complete with true at this host level as well.
  const ztest::HostLevelFor level(1);
  const LateBoundObject task = Made(Single(1, AwaitsSignature).Call(u"CreateReplySendTask"));
  const LateBoundObject result = Made(task.Call(u"SendAsync"));
  ASSERT_TRUE(WaitCompleted(result));
  const CallResult sent = result.Get(u"Result");
  // A successful SendAsync yields a VT_BOOL result equal to VARIANT_TRUE.
  EXPECT_EQ(sent.vt(), VT_BOOL);
  EXPECT_EQ(sent.value.boolVal, VARIANT_TRUE);
  EXPECT_EQ(Patches().size(), 1u);
}

TEST_F(ReplyTasks, AFailedPostIsReportedBySendAndByTheResultAndCanBeRepeated) {
  const LateBoundObject task = Made(Single(1, AwaitsSignature).Call(u"CreateReplySendTask2", {u"RejectDocument"}));
  failPosts = true;
  const CallResult direct = task.Call(u"Send");
  EXPECT_FALSE(direct.ok());
  EXPECT_EQ(direct.source, u"ReplySendTask2.Send");
  // Send reports the dropped post as its error and does not post again.
  EXPECT_EQ(Sent("/V3/PostMessagePatch").size(), 1u) << "a failed post is not repeated";

  const LateBoundObject result = Made(task.Call(u"SendAsync"));
  ASSERT_TRUE(WaitCompleted(result));
  const CallResult background = result.Get(u"Result");
  // SendAsync reports the same error code and description through its result.
  EXPECT_EQ(background.error(), direct.error()) << background;
  EXPECT_EQ(background.description, direct.description);

  failPosts = false;
  // Once posts go through, the same task can be sent again and posts its rejection.
  ASSERT_TRUE(task.Call(u"Send").ok());
  EXPECT_EQ(Patches().back().patch.xmlsignaturerejections_size(), 1);
}

// A post dropped after its body went out may have been taken: the same
// reply sent again, by Send or SendAsync, carries its operation id so the
// service can tell the repeat. A changed reply, or any send after an
// answer (a refusal included), takes a new one.
TEST_F(ReplyTasks, ARepeatAfterADroppedPostKeepsItsOperationIdUntilTheReplyChangesOrIsAnswered) {
  const LateBoundObject task = Made(Single(1, AwaitsSignature).Call(u"CreateReplySendTask2", {u"AcceptDocument"}));
  // The post replies are used in order: three drops, a 500 refusal, then two successes.
  service.Script("POST", "/V3/PostMessagePatch",
                 {Reply::Dropped(), Reply::Dropped(), Reply::Dropped(), Reply::With(500, "refused"), Reply::With(200),
                  Reply::With(200)});
  // Dropped: the first id, A.
  EXPECT_FALSE(task.Call(u"Send").ok());
  // Also dropped; the reply has not changed, so it repeats id A.
  const LateBoundObject pending = Made(task.Call(u"SendAsync"));
  ASSERT_TRUE(WaitCompleted(pending));
  EXPECT_FALSE(pending.Get(u"Result").ok());
  // Changing the power of attorney changes the reply, so the next send takes a new id.
  ASSERT_TRUE(task.Get(u"PowerOfAttorneyToAttach").Object().Put(u"UseDefault", true).ok());
  // Dropped under the new id B.
  EXPECT_FALSE(task.Call(u"Send").ok());
  // Still the same reply after a drop, so the refused post also carries B.
  EXPECT_FALSE(task.Call(u"Send").ok());  // the refusal
  // The refusal was an answer, so this send takes a new id, C.
  ASSERT_TRUE(task.Call(u"Send").ok());
  // It follows an answer again and takes D, which gives four distinct ids in all: A, B, C and D.
  ASSERT_TRUE(task.Call(u"Send").ok());

  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 6u);
  std::vector<std::string> ids;
  for (const auto& posted : patches) ids.push_back(posted.operationId);
  EXPECT_FALSE(ids[0].empty());
  EXPECT_EQ(ids[1], ids[0]);
  EXPECT_NE(ids[2], ids[0]) << "changed";
  EXPECT_EQ(ids[3], ids[2]);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 4u) << "a new id after each answer";
  // The third post is the first after the change, and it carries the power of attorney.
  EXPECT_TRUE(patches[2].patch.signatures(0).has_powerofattorney());
}

TEST_F(ReplyTasks, ARevocationRequestIsSentWithTheHostsComment) {
  const LateBoundObject document = Single(1, Revocable);
  // The host's comment goes into the generation request for the revocation.
  const CallResult sent = document.Call(u"SendRevocationRequest", {u"причина"});
  ASSERT_TRUE(sent.ok()) << sent;
  const auto generations = Sent("/V2/GenerateRevocationRequestXml");
  ASSERT_EQ(generations.size(), 1u);
  proto::Invoicing::RevocationRequestInfo info;
  // The generation body is a RevocationRequestInfo that holds the comment.
  ASSERT_TRUE(info.ParseFromString(generations[0].body));
  EXPECT_EQ(info.comment(), "причина");
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches[0].patch.revocationrequests_size(), 1);

  // A document that admits no revocation request sends nothing.
  const CallResult refused = Single(2, AwaitsSignature).Call(u"SendRevocationRequest", {u"причина"});
  EXPECT_EQ(refused.error(), kNoDocuments) << refused;
  EXPECT_EQ(refused.source, u"DocumentBase.SendRevocationRequest");
  EXPECT_EQ(Patches().size(), 1u);
}

TEST_F(ReplyTasks, TheCreatorsAndTheTasksReportTheirEvents) {
  const LateBoundObject document = Single(1, AwaitsSignature);
  const LateBoundObject package = Package(2, {AwaitsSignature, AwaitsSignature, Revocable});
  // Recording starts after the documents are served, so only the calls below report events.
  RecordEvents();

  const LateBoundObject task = Made(document.Call(u"CreateReplySendTask"));
  ASSERT_TRUE(task.Call(u"ValidateContent").ok());
  ASSERT_TRUE(task.Call(u"Send").ok());
  const LateBoundObject task2 = Made(document.Call(u"CreateReplySendTask2", {u"AcceptDocument"}));
  ASSERT_TRUE(task2.Call(u"Send").ok());
  // Reading the power of attorney is not among the names expected below, so it reports no event.
  ASSERT_TRUE(task2.Get(u"PowerOfAttorneyToAttach").ok());
  // The lowercase name is refused, yet the creator still reports its event with the name as it was
  // given.
  EXPECT_EQ(package.Call(u"CreateReplySendTask2", {u"acceptDocument"}).error(), kUnsupportedEnumValue);
  ASSERT_TRUE(package.Call(u"CreateReplySendTask").ok());

  const auto taken = TakeEvents();
  std::vector<std::string> names;
  for (const auto& [name, variables] : taken) names.push_back(name);
  // The multimap orders keys, so the names come out sorted, and each call made above appears once.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "DocumentBase.CreateReplySendTask", "DocumentBase.CreateReplySendTask2",
                       "DocumentPackage.CreateReplySendTask", "DocumentPackage.CreateReplySendTask2",
                       "ReplySendTask.Send", "ReplySendTask.ValidateContent", "ReplySendTask2.Send"}));
  ASSERT_EQ(taken.count("DocumentBase.CreateReplySendTask2"), 1u);
  ASSERT_EQ(taken.count("DocumentPackage.CreateReplySendTask2"), 1u);
  const auto& one = taken.find("DocumentBase.CreateReplySendTask2")->second;
  EXPECT_EQ(one.at("ReplyType"), "AcceptDocument");
  // DocumentsCount is reported as text.
  EXPECT_EQ(one.at("DocumentsCount"), "1");
  const auto& three = taken.find("DocumentPackage.CreateReplySendTask2")->second;
  EXPECT_EQ(three.at("ReplyType"), "acceptDocument");
  // Three documents are counted, although the lowercase reply name was refused.
  EXPECT_EQ(three.at("DocumentsCount"), "3");
  // Documents is reported as a JSON array with one object per package document.
  const auto documents = nlohmann::json::parse(three.at("Documents"));
  ASSERT_EQ(documents.size(), 3u);
  EXPECT_EQ(documents[0], (nlohmann::json{{"Direction", "Inbound"},
                                          {"Type", "UniversalTransferDocument"},
                                          {"Function", "СЧФДОП"},
                                          {"Version", "utd970"}}));
}

TEST(ReplyTaskInterfaces, TheMembersKeepTheirOrder) {
  // IReplySendTask2 puts ContentItems at the id that IReplySendTask gives Content and keeps
  // SendAsync at 0x60020003; IPackageContent inherits Type at 0x60020000 and numbers its own
  // ContentItems from 0x60030000.
  ExpectDispids({
      {&IID_IReplySendTask, u"Content", 0x60020000},
      {&IID_IReplySendTask, u"PowerOfAttorneyToAttach", 0x60020001},
      {&IID_IReplySendTask, u"Send", 0x60020002},
      {&IID_IReplySendTask, u"SendAsync", 0x60020003},
      {&IID_IReplySendTask, u"ValidateContent", 0x60020004},
      {&IID_IReplySendTask2, u"ContentItems", 0x60020000},
      {&IID_IReplySendTask2, u"SendAsync", 0x60020003},
      {&IID_IPackageContent, u"Type", 0x60020000},
      {&IID_IPackageContent, u"ContentItems", 0x60030000},
      {&IID_IPackageContentItem, u"Document", 0x60020000},
      {&IID_IPackageContentItem, u"Content", 0x60020001},
      {&IID_IPackageContentItem, u"Reply", 0x60020002},
      {&IID_IPackageContentItem, u"LoadContentFromFile", 0x60020003},
      {&IID_IPackageContentItem, u"LoadContentFromBase64", 0x60020004},
  });
}

}  // namespace
