// The local check of senders' signatures over encrypted documents, reported
// in one patch of their message, and documents grouped by message.

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/api/get_documents.h"
#include "core/api/info/authorized_context_info.h"
#include "core/posting/document/document_context.h"
#include "crypto/certificate_storage.h"
#include "foundation/core/utils/exception/crypto_exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "operations_fixture.h"
#include "support/cert_fixtures.h"
#include "support/platform_home.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace {

using core::zendra::document::Document;
using core::zendra::document::DocumentContext;
using core::zendra::document::DocumentId;
using core::zendra::document::GroupDocumentsByMessage;
using namespace operations;

// The three ways a served document's signature entity is made: BySender signs the document's own
// content with the sender certificate and names the sender box; OverOtherBytes signs the single
// byte 'x' instead, so the detached signature cannot match the content; ByRecipientOnly signs the
// content but names the recipient box as signer.
enum class Signed { BySender, OverOtherBytes, ByRecipientOnly };

// How a document of the served message is made.
struct Shape {
  // Unencrypted documents are skipped by the check, as document 4 of the first test shows.
  bool encrypted = true;
  // Of the values 1 to 4 the first test serves, only 2 leads to a check; documents with 1, 3 or 4
  // download nothing.
  int senderSignatureStatus = 2;
  int direction = 1;  // inbound: this box is the recipient
  // Setting the own box as proxy gives the document participant role 2, and the check skips such
  // documents.
  bool proxy = false;
  Signed signature = Signed::BySender;
  bool inlineContent = false;  // else downloaded on demand
};

// Copies the DER bytes one for one into a string, the form the loopback service sends as a body
// and the download map stores.
std::string Text(const ztest::Der& der) { return std::string(der.begin(), der.end()); }

// Builds on the loopback box service, whose `context` is a login session. This fixture adds
// certificateContext, signed in with the recipient certificate, and serves entity contents and
// patch posts.
class ReplyTest : public BoxService {
 protected:
  ReplyTest() {
    // The certificate must be in the user store before FindPersonalCertificate below looks it up
    // by thumbprint.
    ztest::Install(recipient, ztest::StoreLocation::User);
    certificateContext = std::make_shared<core::zendra::api::BoxContext>(
        std::make_shared<core::zendra::api::Api>(Client()),
        core::zendra::api::info::AuthorizedContextInfo(
            core::zendra::api::info::UnauthorizedContextInfo(), "token",
            core::utils::crypto::FindPersonalCertificate(recipient.thumbprint)),
        document_fixtures::MakeBox(document_fixtures::kOwnBox),
        core::zendra::api::info::BoxContextInfo::kLocalEmployee);
    // Answers each content download from the map by its entityId query value. An id the map lacks
    // gets 404, which the failing-download case relies on. The lock is taken because the service
    // answers on its own thread while Serve fills the map.
    service.Handle("GET", "/V4/GetEntityContent", [this](const Received& request, std::size_t) {
      std::lock_guard guard(lock);
      const auto found = downloads.find(QueryValue(request.target, "entityId"));
      if (found == downloads.end()) return Reply::With(404, "no content");
      return Reply::With(200, found->second);
    });
    // Every patch post answers with postStatus, so a case can make posting fail with 500.
    service.Handle("POST", "/V3/PostMessagePatch",
                   [this](const Received&, std::size_t) { return Reply::With(postStatus); });
  }

  // A fresh HTTP client whose base URL is the loopback service, so the box context's calls reach
  // the handlers above.
  std::shared_ptr<core::utils::http_transport::UpdatableHttpClient> Client() {
    auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
        std::make_shared<core::utils::http_transport::HttpSettings>());
    client->SetBaseUrl(service.url());
    return client;
  }

  // Serves message `m` with document n + 1 shaped as shapes[n], each content
  // encrypted for `reader` and signed as its shape says, and returns the
  // documents read back from the service.
  std::list<std::shared_ptr<Document>> Serve(int m, const std::vector<Shape>& shapes,
                                             const ztest::IssuedCertificate* reader = nullptr) {
    // Entities are numbered 1 to N, so shapes[0] describes document 1; the same numbers feed
    // EntityId below.
    std::vector<int> numbers;
    for (std::size_t n = 1; n <= shapes.size(); ++n) numbers.push_back(static_cast<int>(n));
    auto letter = Letter(MessageId(m), numbers);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const auto& shape = shapes[i];
      const auto entity = EntityId(static_cast<int>(i + 1));
      // Each content is "act" plus one digit counted from '0', so up to ten documents get distinct
      // bytes; the first test uses exactly ten.
      const ztest::Der content{'a', 'c', 't', static_cast<std::uint8_t>('0' + i)};
      // Encrypted for the recipient unless a reader is given; the decryption case passes a
      // certificate that is not installed, so no installed key can open it.
      const auto envelope = Text(ztest::EnvelopeFor(content, {reader ? reader : &recipient}));
      auto& document = *letter.mutable_entities(static_cast<int>(i));
      auto& record = *document.mutable_documentinfo();
      record.set_isencryptedcontent(shape.encrypted);
      record.set_sendersignaturestatus(
          static_cast<proto::Documents::SenderSignatureStatus>(shape.senderSignatureStatus));
      record.set_documentdirection(static_cast<proto::Documents::DocumentDirection>(shape.direction));
      if (shape.proxy) record.set_proxyboxid(document_fixtures::kOwnBox);
      // Only inline documents carry the envelope inside the letter; the envelope is still stored
      // for download for every document.
      if (shape.inlineContent) {
        document.mutable_content()->set_size(static_cast<std::int32_t>(envelope.size()));
        document.mutable_content()->set_data(envelope);
      }
      // The signature entity gets id "s" plus its parent's id and points at the document entity,
      // so its content is downloaded under that id.
      auto& signature = *letter.add_entities() = fixtures::Signature("s" + entity, entity, fixtures::Minute(9));
      const bool bySender = shape.signature != Signed::ByRecipientOnly;
      signature.set_signerboxid(bySender ? fixtures::kSenderBox : fixtures::kRecipientBox);
      const auto signedBytes = shape.signature == Signed::OverOtherBytes ? ztest::Der{'x'} : content;
      std::lock_guard guard(lock);
      downloads[entity] = envelope;
      // The signature content is always made with the sender certificate; only the signed bytes
      // and the signer box vary by shape.
      downloads["s" + entity] = Text(ztest::SignedByAll(signedBytes, {&sender}));
    }
    // The service now answers with the letter, and the documents are read back through the login
    // session, so they carry the metadata set above.
    BoxService::Serve(letter);
    auto documents = core::zendra::api::GetDocuments(context).GetByMessageId(MessageId(m));
    EXPECT_EQ(documents.size(), shapes.size());
    return documents;
  }

  // Entity ids of all content downloads, in the order they were sent.
  std::vector<std::string> Downloaded() const {
    std::vector<std::string> entities;
    for (const auto& request : Sent("/V4/GetEntityContent")) entities.push_back(QueryValue(request.target, "entityId"));
    return entities;
  }

  // Every patch posted so far, parsed partially so a body missing required fields still yields a
  // message.
  std::vector<proto::Events::MessagePatchToPost> Posted() const {
    std::vector<proto::Events::MessagePatchToPost> patches;
    for (const auto& request : Sent("/V3/PostMessagePatch")) {
      patches.emplace_back();
      EXPECT_TRUE(patches.back().ParsePartialFromString(request.body));
    }
    return patches;
  }

  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  ztest::IssuedCertificate sender = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Sender"}}));
  // RSA: an envelope for an EC key offers no recipient key to decrypt with.
  ztest::IssuedCertificate recipient =
      ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Recipient"}}, ztest::KeyKind::Rsa));
  // Only this context holds a key to decrypt envelopes; the base fixture's context is a login
  // session.
  std::shared_ptr<core::zendra::api::BoxContext> certificateContext;
  // Entity id to the body the content handler serves; guarded by `lock`.
  std::map<std::string, std::string> downloads;
  // Reset to 200 after each failure case.
  int postStatus = 200;
};

TEST_F(ReplyTest, ChecksOnlyReceivedEncryptedUncheckedDocumentsAndReportsThemInOnePatch) {
  const auto documents = Serve(1, {
                                      {.inlineContent = true},                 // 1 verifies
                                      {.signature = Signed::OverOtherBytes},   // 2 fails
                                      {},                                      // 3 verifies
                                      {.encrypted = false},                    // 4
                                      {.senderSignatureStatus = 1},            // 5
                                      {.senderSignatureStatus = 3},            // 6
                                      {.senderSignatureStatus = 4},            // 7
                                      {.direction = 2},                        // 8 sender
                                      {.proxy = true},                         // 9 proxy
                                      {.signature = Signed::ByRecipientOnly},  // 10 no sender's
                                  });
  // The shapes give the roles they are meant to: 1 sender, 2 proxy, 3 recipient.
  std::vector<int> roles;
  for (const auto& document : documents) roles.push_back(document->GetParticipantRole());
  // Role 1 is the direction-2 document, role 2 the proxy one, and every other document is a
  // recipient's.
  ASSERT_EQ(roles, (std::vector<int>{3, 3, 3, 3, 3, 3, 3, 1, 2, 3}));

  // The result holds the ids whose sender signature did not verify, here only document 2.
  const auto failed = DocumentContext(certificateContext).VerifySenderSignatures(MessageId(1), documents);

  EXPECT_EQ(failed, (std::unordered_set<DocumentId>{DocumentId(MessageId(1), EntityId(2))}));
  // Skipped documents download nothing; inline content is not asked for.
  EXPECT_EQ(Downloaded(), (std::vector<std::string>{"s" + EntityId(1), EntityId(2), "s" + EntityId(2), EntityId(3),
                                                    "s" + EntityId(3)}));
  const auto patches = Posted();
  // All checked documents, valid or not, are reported together in a single patch for the message.
  ASSERT_EQ(patches.size(), 1u);
  const auto& patch = patches[0];
  EXPECT_EQ(patch.boxid(), document_fixtures::kOwnBox);
  EXPECT_EQ(patch.messageid(), MessageId(1));
  // One verification per checked document, in document order: 1 valid, 2 invalid, 3 valid; each
  // sets a result text, left empty.
  ASSERT_EQ(patch.signatureverifications_size(), 3);
  const std::vector<bool> outcomes{true, false, true};
  for (int i = 0; i < 3; ++i) {
    const auto& verification = patch.signatureverifications(i);
    EXPECT_EQ(verification.parententityid(), EntityId(i + 1));
    EXPECT_EQ(verification.isvalid(), outcomes[i]) << i;
    EXPECT_TRUE(verification.has_resulttext());
    EXPECT_EQ(verification.resulttext(), "");
  }
}

TEST_F(ReplyTest, NothingToCheckSendsNothing) {
  const auto documents = Serve(1, {{}, {.signature = Signed::OverOtherBytes}});
  // Counted after Serve, so only requests made by the checks below are compared.
  const auto before = service.request_count();
  // A login session has no key to decrypt with: every document is skipped.
  EXPECT_TRUE(DocumentContext(context).VerifySenderSignatures(MessageId(1), documents).empty());
  // An empty list, even with a key-holding context, neither downloads nor posts.
  EXPECT_TRUE(DocumentContext(certificateContext).VerifySenderSignatures(MessageId(1), {}).empty());
  EXPECT_EQ(service.request_count(), before);
}

TEST_F(ReplyTest, AFailedCallPropagatesAndNothingIsReported) {
  const auto stranger = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Stranger"}}, ztest::KeyKind::Rsa));
  // Each case names the failure, a step that arranges it after serving, a reader to encrypt for
  // instead of the recipient, and the number of post attempts the call makes.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const ztest::IssuedCertificate* reader;
    std::size_t posts;
  };
  const std::vector<Case> cases{
      {"download", [this] { downloads.erase(EntityId(2)); }, nullptr, 0},
      {"decryption", nullptr, &stranger, 0},
      {"posting", [this] { postStatus = 500; }, nullptr, 1},
  };
  // Each case serves a new message id, so one case's documents and patches don't mix with the
  // next.
  int m = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first document verifies before the second one fails.
    auto documents = Serve(m, {{.inlineContent = true}, {}}, c.reader);
    if (c.arrange) c.arrange();
    // Counted before the call, so the difference below is the posts this call alone tried.
    const auto posts = Posted().size();
    DocumentContext reply(certificateContext);
    // A reader other than the recipient leaves the envelopes undecryptable, which throws a crypto
    // error; the other two cases fail on an HTTP answer.
    if (c.reader) {
      EXPECT_THROW(reply.VerifySenderSignatures(MessageId(m), documents), core::utils::exception::CryptoException);
    } else {
      EXPECT_THROW(reply.VerifySenderSignatures(MessageId(m), documents), core::utils::exception::WebException);
    }
    // Download and decryption failures post nothing; a failing post is tried once and not
    // repeated.
    EXPECT_EQ(Posted().size() - posts, c.posts);
    postStatus = 200;
    ++m;
  }
}

// Groups are keyed by message id and hold each document pointer at most once.
TEST(GroupDocumentsByMessage, OneGroupPerMessageEachDocumentObjectOnce) {
  const auto first = document_fixtures::NumberedDocument(1, '2');
  const auto second = document_fixtures::NumberedDocument(2, '1');
  const auto third = document_fixtures::NumberedDocument(3, '2');
  // Equal ids, another object: held beside the first.
  const auto twin = document_fixtures::NumberedDocument(1, '2');

  // `first` is passed twice yet held once; `twin` has the same ids but is another object, so the
  // group of m2 holds three documents.
  const auto groups = GroupDocumentsByMessage({first, second, third, first, twin});

  ASSERT_EQ(groups.size(), 2u);
  const std::string m1 = second->GetDocumentId().messageId;
  const std::string m2 = first->GetDocumentId().messageId;
  EXPECT_EQ(groups.begin()->first, m1);
  EXPECT_EQ(groups.at(m1).MessageId, m1);
  EXPECT_EQ(groups.at(m1).Documents.size(), 1u);
  EXPECT_TRUE(groups.at(m1).Documents.contains(second));
  EXPECT_EQ(groups.at(m2).MessageId, m2);
  EXPECT_EQ(groups.at(m2).Documents.size(), 3u);
  for (const auto& document : {first, third, twin}) EXPECT_TRUE(groups.at(m2).Documents.contains(document));
  // Empty input gives no groups.
  EXPECT_TRUE(GroupDocumentsByMessage({}).empty());
}

}  // namespace
