// Packages of file documents posted through the loopback service: the message
// and each document's part as they go out, the signature over the content,
// the shelf for large contents, and the refusals that leave before any
// request of the package.

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/info/authorized_context_info.h"
#include "core/domain/document/metadata/metadata.h"
#include "core/domain/id/zendra_id.h"
#include "core/posting/attachment/metadata_seller_attachments.h"
#include "core/posting/message_to_post.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "crypto/certificate.h"
#include "crypto/cms.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "package_fixtures.h"
#include "posting_fixtures.h"
#include "support/cert_fixtures.h"
#include "support/message_fixtures.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/core/api/unique_ids.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/events/events.pb.h"
#include "zendra/api/proto/events/posting.pb.h"
#include "zendra/api/proto/events/power_of_attorney_to_post.pb.h"

namespace {

namespace proto = Zendra::Api::Proto;
namespace events = Zendra::Api::Proto::Events;
namespace info = core::zendra::api::info;
namespace attachment = core::zendra::posting::attachment;
using core::utils::exception::Exception;
using core::utils::exception::WebException;
using core::zendra::id::BoxId;
using core::zendra::posting::MessagePoster;
using core::zendra::posting::MessageToPost;
using package_fixtures::Bytes;
using package_fixtures::Catalogue;
using package_fixtures::Metadata;
using package_fixtures::ServedBox;
using posting_fixtures::kOwnBox;
using test_support::Reply;
using test_support::TestService;

class MessageToPostTest : public ::testing::Test {
 protected:
  MessageToPostTest() {
    // The issued certificate goes into the user store so Context(true) can find it by thumbprint.
    ztest::Install(issued, ztest::StoreLocation::User);
    // Each entry gives a key, a number and a flag. TotalSum is the only flagged key. Note, the
    // only key with 0, is the one dropped from the legacy document's metadata.
    service.Script("GET", "/V2/GetDocumentTypes",
                   Reply::With(200, Catalogue({{"FileName", 1, false},
                                               {"DocumentNumber", 1, false},
                                               {"DocumentDate", 1, false},
                                               {"TotalSum", 1, true},
                                               {"Grounds", 1, false},
                                               {"TotalVat", 1, false},
                                               {"Note", 0, false}})));
    // The own box and otherBox (a test box when recipientIsTest); no other.
    service.Handle("GET", "/GetBox", [this](const test_support::Received& request, std::size_t) {
      // recipientIsTest is read at request time, so a test may flip it before posting. Any box
      // other than the two known ones gets 404.
      if (request.target.find(otherBox) != std::string::npos)
        return Reply::With(200, ServedBox(otherBox, recipientIsTest));
      if (request.target.find(kOwnBox) != std::string::npos) return Reply::With(200, ServedBox(kOwnBox, false));
      return Reply::With(404, "no such box");
    });
    // Every post answers with an empty built message.
    service.Script("POST", "/V3/PostMessage",
                   Reply::With(200, fixtures::MessageBuilder().Build()->SerializeAsString()));
  }

  // Without a certificate the context is the login session the tests refer to.
  std::shared_ptr<core::zendra::api::BoxContext> Context(bool withCertificate) {
    return posting_fixtures::MakeContext(
        service.url(), withCertificate ? core::utils::crypto::FindPersonalCertificate(issued.thumbprint) : nullptr);
  }

  // Returns only the recorded requests whose target starts with the prefix.
  std::vector<test_support::Received> Sent(std::string_view prefix) const { return service.requests(prefix); }

  // Parses the body of the index-th PostMessage; at() throws if fewer were recorded.
  events::MessageToPost Posted(std::size_t index = 0) const {
    events::MessageToPost posted;
    EXPECT_TRUE(posted.ParseFromString(Sent("/V3/PostMessage").at(index).body));
    return posted;
  }

  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  ztest::IssuedCertificate issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Seller"}}));
  // The process keeps every box it fetched, test or not, under its id.
  const std::string otherBox = api_test::NewId();
  // Atomic because the box handler reads it while the test writes it.
  std::atomic<bool> recipientIsTest{false};
  TestService service;
};

TEST_F(MessageToPostTest, Torg12GoesOutSignedWithItsHeaderValuesAsMetadataOncePerPost) {
  auto context = Context(true);
  auto message = std::make_shared<MessageToPost>(context);
  message->SetToBoxId(BoxId(otherBox));
  // The operation id is URL-escaped into the target, "a&b" becoming "a%26b", and reused by both
  // posts.
  message->SetOperationId("a&b");
  auto torg12 = std::make_shared<attachment::Torg12SellerAttachment>(context, Bytes("waybill"), "t.pdf");
  torg12->SetDocumentNumber("12");
  torg12->SetTotal(12.5);
  torg12->SetVat("2,08");
  torg12->SetComment("see attached");
  torg12->AddInitialDocument({"m1", "e1"});
  message->AddAttachment(torg12);

  const auto poster = MessagePoster::Create(context);
  poster->Post(message);
  // The second post of the same message repeats the target, and writes the same metadata rather
  // than appending to the first post's.
  poster->Post(message);

  const auto posts = Sent("/V3/PostMessage");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].target, "/V3/PostMessage?operationId=a%26b");
  EXPECT_EQ(posts[1].target, posts[0].target);
  // The recipient box is copied into the Torg12 attachment's buyer box by posting.
  EXPECT_EQ(torg12->buyerBoxId, otherBox);
  const auto posted = Posted();
  EXPECT_EQ(posted.fromboxid(), kOwnBox);
  EXPECT_EQ(posted.toboxid(), otherBox);
  EXPECT_FALSE(posted.isdraft() || posted.isinternal() || posted.delaysend() || posted.lockdraft() ||
               posted.strictdraftvalidation());
  // These flags are written even though false, while the department and proxy boxes are left out
  // entirely.
  EXPECT_TRUE(posted.has_isdraft() && posted.has_strictdraftvalidation() && posted.has_lockmode());
  EXPECT_EQ(posted.lockmode(), events::None);
  EXPECT_FALSE(posted.has_todepartmentid() || posted.has_proxyboxid() || posted.has_fromdepartmentid());
  ASSERT_EQ(posted.documentattachments_size(), 1);
  const auto& document = posted.documentattachments(0);
  EXPECT_EQ(document.typenamedid(), "Torg12");
  EXPECT_EQ(document.function(), "default");
  EXPECT_EQ(document.version(), "v1");
  EXPECT_EQ(document.comment(), "see attached");
  EXPECT_FALSE(document.has_needreceipt() || document.has_needrecipientsignature() || document.has_workflowid() ||
               document.has_customdocumentid() || document.has_editingsettingid());
  ASSERT_EQ(document.initialdocumentids_size(), 1);
  EXPECT_EQ(document.initialdocumentids(0).entityid(), "e1");
  // Grounds is empty and not required; the file name and the date never are.
  const std::vector<std::pair<std::string, std::string>> expected = {{"FileName", "t.pdf"},
                                                                     {"DocumentNumber", "12"},
                                                                     {"DocumentDate", "01.01.0001"},
                                                                     {"TotalSum", "12.500000"},
                                                                     {"TotalVat", "2,08"}};
  EXPECT_EQ(Metadata(document), expected);
  EXPECT_EQ(Metadata(Posted(1).documentattachments(0)), expected);

  const auto& content = document.signedcontent();
  EXPECT_EQ(content.content(), "waybill");
  EXPECT_FALSE(content.has_signwithtestsignature() || content.has_nameonshelf() || content.has_powerofattorney());
  const std::string& signature = content.signature();
  // The detached signature verifies over "waybill" and fails over other bytes, so it covers
  // exactly the content.
  EXPECT_TRUE(core::utils::crypto::VerifyDetachedSignature(Bytes(signature), Bytes("waybill")));
  EXPECT_FALSE(core::utils::crypto::VerifyDetachedSignature(Bytes(signature), Bytes("other")));
}

TEST_F(MessageToPostTest, KindsAppendTheirItemsInTheirOwnOrderAfterTheHostsAndDropWhatTheTypeDoesNotWant) {
  auto context = Context(true);
  auto message = std::make_shared<MessageToPost>(context);
  auto nonformalized = std::make_shared<attachment::NonformalizedSellerAttachment>(context, Bytes("n"), "n.txt");
  nonformalized->SetDocumentNumber("7");
  // A legacy document names its type; the host's items come first, and only
  // keys the type declares with source User go out.
  auto legacy = std::make_shared<attachment::OldUniversalSellerTitleAttachment>(context, Bytes("l"), "");
  // With a type named explicitly, the legacy attachment still reports the generic type "Document".
  legacy->SetTypeNamedId("Nonformalized");
  // Of these keys, Grounds goes out, Note is dropped despite being declared, and Other is dropped
  // as undeclared.
  for (const auto& [key, value] : {std::pair{"Grounds", "host"}, std::pair{"Note", "xml"}, std::pair{"Other", "x"}}) {
    auto& item = attachment::AddMetadataItem(legacy->GetMetadata());
    item->SetKey(key);
    item->SetValue(value);
  }
  EXPECT_EQ(legacy->GetType(), "Document");
  message->AddAttachment(nonformalized);
  message->AddAttachment(legacy);

  // A stack MessagePoster works the same as one from Create.
  MessagePoster(context).Post(message);

  const auto posted = Posted();
  ASSERT_EQ(posted.documentattachments_size(), 2);
  const std::vector<std::pair<std::string, std::string>> numbered = {
      {"FileName", "n.txt"}, {"DocumentNumber", "7"}, {"DocumentDate", "01.01.0001"}};
  // The nonformalized document gets file name, number and default date, and nothing it was not
  // given.
  EXPECT_EQ(Metadata(posted.documentattachments(0)), numbered);
  EXPECT_EQ(posted.documentattachments(1).typenamedid(), "Nonformalized");
  // The function defaults to "default" when none is set.
  EXPECT_EQ(posted.documentattachments(1).function(), "default");
  const std::vector<std::pair<std::string, std::string>> hosts = {{"Grounds", "host"}};
  EXPECT_EQ(Metadata(posted.documentattachments(1)), hosts);
}

TEST_F(MessageToPostTest, RefusedPackagesLeaveBeforeAnyShelfPartOrPost) {
  struct Case {
    const char* name;
    bool withCertificate;
    const char* typeNamedId;  // of a legacy document; null for a Torg12
    const char* function;
    int error;
  };
  // Error 654 covers an empty type, an unknown type and a function the type lacks. 400 is a login
  // session posting to a box that is not a test box.
  const Case cases[] = {
      {"empty type", true, "", "", 654},
      {"misspelt type", true, "Torg-12", "", 654},
      {"function the type lacks", true, "Torg12", "defualt", 654},
      {"login session, real boxes", false, nullptr, "", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto context = Context(c.withCertificate);
    auto message = std::make_shared<MessageToPost>(context);
    message->SetToBoxId(BoxId(otherBox));
    // A large first document: its shelf upload would come before the
    // refused second one is written.
    message->AddAttachment(std::make_shared<attachment::Torg12SellerAttachment>(context, Bytes(600000), "big"));
    // A null typeNamedId leaves the large Torg12 as the only document.
    if (c.typeNamedId) {
      auto legacy = std::make_shared<attachment::OldUniversalSellerTitleAttachment>(context, Bytes("l"), "");
      legacy->SetTypeNamedId(c.typeNamedId);
      legacy->SetFunction(c.function);
      message->AddAttachment(legacy);
    }
    try {
      MessagePoster(context).Post(message);
      ADD_FAILURE() << "posted";
    } catch (const Exception& error) {
      // Only the error id is compared; the message text is not checked here.
      EXPECT_EQ(error.GetId(), c.error);
    }
    // Neither a shelf part nor a post went out, so the whole check ran before any request of the
    // package.
    EXPECT_TRUE(Sent("/ShelfUpload").empty());
    EXPECT_TRUE(Sent("/V3/PostMessage").empty());
  }
}

TEST_F(MessageToPostTest, LargeContentGoesToTheShelfAndIsSignedOverItsBytes) {
  service.Script("POST", "/ShelfUpload", Reply::With(200));
  auto context = Context(true);
  auto message = std::make_shared<MessageToPost>(context);
  // 1024001 bytes is large enough to go to the shelf, uploaded in 3 parts.
  const auto bytes = Bytes(1024001);
  message->AddAttachment(std::make_shared<attachment::Torg12SellerAttachment>(context, bytes, "big"));

  MessagePoster(context).Post(message);

  EXPECT_EQ(Sent("/ShelfUpload").size(), 3u);
  const auto content = Posted().documentattachments(0).signedcontent();
  // The post names the shelf entry instead of carrying the content.
  EXPECT_FALSE(content.has_content());
  EXPECT_FALSE(content.nameonshelf().empty());
  // The signature is over the original bytes, not over the shelf name.
  EXPECT_TRUE(core::utils::crypto::VerifyDetachedSignature(Bytes(content.signature()), bytes));
}

TEST_F(MessageToPostTest, AFailingShelfPartFailsThePostBeforeItIsSent) {
  service.Script("POST", "/ShelfUpload", Reply::With(500, "shelf down"));
  auto context = Context(true);
  auto message = std::make_shared<MessageToPost>(context);
  message->AddAttachment(std::make_shared<attachment::Torg12SellerAttachment>(context, Bytes(1024001), "big"));

  // The shelf failure propagates out of Post before the message is posted.
  EXPECT_ANY_THROW(MessagePoster(context).Post(message));
  EXPECT_TRUE(Sent("/V3/PostMessage").empty());
}

TEST_F(MessageToPostTest, LoginSessionsMarkTestPackagesAndPostDraftsUnsigned) {
  // Set before posting, so the box handler serves otherBox as a test box.
  recipientIsTest = true;
  auto context = Context(false);
  auto toTestBox = std::make_shared<MessageToPost>(context);
  toTestBox->SetToBoxId(BoxId(otherBox));
  toTestBox->AddAttachment(std::make_shared<attachment::Torg12SellerAttachment>(context, Bytes("a"), ""));
  MessagePoster(context).Post(toTestBox);

  auto draft = std::make_shared<MessageToPost>(context);
  draft->SetIsDraft(true);
  draft->AddAttachment(std::make_shared<attachment::Torg12SellerAttachment>(context, Bytes("b"), ""));
  MessagePoster(context).Post(draft);

  const auto marked = Posted(0).documentattachments(0).signedcontent();
  // Under a login session a test recipient gets a test-signature mark instead of a signature.
  EXPECT_TRUE(marked.signwithtestsignature());
  EXPECT_FALSE(marked.has_signature());
  const auto unsigned_ = Posted(1).documentattachments(0).signedcontent();
  EXPECT_EQ(unsigned_.content(), "b");
  // A draft goes out unsigned and unmarked, with its content inline.
  EXPECT_FALSE(unsigned_.has_signwithtestsignature() || unsigned_.has_signature());
  EXPECT_TRUE(Posted(1).isdraft());
}

TEST_F(MessageToPostTest, RecipientsDecideIsInternalAndAreCheckedBeforeTheyAreTaken) {
  auto context = Context(true);
  auto message = std::make_shared<MessageToPost>(context);

  // A box the service answers with 404 is refused with a WebException.
  EXPECT_THROW(message->SetToBoxId(BoxId("c0000000-0000-0000-0000-000000000001")), WebException);
  try {
    message->SetToBoxId(BoxId("00000000-0000-0000-0000-000000000000"));
    ADD_FAILURE() << "the nil box was taken";
  } catch (const Exception& error) {
    // The nil box is refused with id 615. The message's second line quotes the box id.
    EXPECT_EQ(error.GetId(), 615);
    EXPECT_EQ(error.message.substr(error.message.find(u'\n') + 1),
              u"BOXID: \"00000000-0000-0000-0000-000000000000\"");
  }
  // Neither refusal stores a recipient.
  EXPECT_TRUE(message->GetToBoxId().IsEmpty());

  // The own box as recipient makes the message internal. Its post then omits toboxid.
  message->SetToBoxId(BoxId(kOwnBox));
  EXPECT_TRUE(message->GetIsInternal());
  MessagePoster(context).Post(message);
  EXPECT_TRUE(Posted(0).isinternal());
  EXPECT_FALSE(Posted(0).has_toboxid());

  // Internal, then not: the own box stays the recipient.
  message->SetIsInternal(false);
  // After internal is switched off, the own box stays the recipient, and the proxy box and full
  // lock go out too.
  message->SetProxyBoxId(BoxId(otherBox));
  message->SetLockMode(MessageToPost::kLockFull);
  MessagePoster(context).Post(message);
  EXPECT_EQ(Posted(1).toboxid(), kOwnBox);
  EXPECT_EQ(Posted(1).proxyboxid(), otherBox);
  EXPECT_EQ(Posted(1).lockmode(), events::Full);
  // Without an operation id the target has no query string.
  EXPECT_EQ(Sent("/V3/PostMessage")[1].target, "/V3/PostMessage");
}

TEST_F(MessageToPostTest, AFailedAsynchronousPostCompletesOnceAndIsNotRepeated) {
  service.Script("POST", "/V3/PostMessage", Reply::With(500, "down"));
  auto context = Context(true);
  auto message = std::make_shared<MessageToPost>(context);
  message->SetOperationId("op");
  message->AddAttachment(std::make_shared<attachment::Torg12SellerAttachment>(context, Bytes("a"), ""));

  std::atomic<int> calls{0};
  std::promise<std::pair<std::size_t, std::exception_ptr>> outcome;
  // The callback counts calls so that set_value runs only once on the promise.
  MessagePoster(context).PostAsync(message, [&](MessagePoster::Documents documents, std::exception_ptr error) {
    if (calls++ == 0) outcome.set_value({documents.size(), error});
  });
  const auto [count, error] = outcome.get_future().get();
  // A failed post hands the callback no documents and the WebException.
  EXPECT_EQ(count, 0u);
  EXPECT_THROW(std::rethrow_exception(error), WebException);
  EXPECT_EQ(calls.load(), 1);
  // The failed asynchronous post was sent once and not retried.
  EXPECT_EQ(Sent("/V3/PostMessage").size(), 1u);

  // The host's second Send posts the package again under the same id.
  EXPECT_THROW(MessagePoster(context).Post(message), WebException);
  // The synchronous retry sends a second request under the same operation id, and fails the same
  // way.
  const auto posts = Sent("/V3/PostMessage");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].target, "/V3/PostMessage?operationId=op");
}

TEST_F(MessageToPostTest, EverySignedDocumentCarriesTheMessagesPowerOfAttorney) {
  auto context = Context(true);
  auto message = std::make_shared<MessageToPost>(context);
  // The message's power of attorney is set once and reaches every signed document.
  message->GetPowerOfAttorneyToAttach()->SetUseDefault(true);
  message->GetPowerOfAttorneyToAttach()->SetSendingType(core::zendra::power_of_attorney::PowerOfAttorneyToAttach::kFile);
  message->AddAttachment(std::make_shared<attachment::Torg12SellerAttachment>(context, Bytes("a"), ""));
  message->AddAttachment(std::make_shared<attachment::NonformalizedSellerAttachment>(context, Bytes("b"), ""));
  MessagePoster(context).Post(message);
  // A delayed send writes neither a signature nor a power of attorney.
  message->SetDelaySend(true);
  MessagePoster(context).Post(message);

  const auto signedPost = Posted(0);
  const auto delayedPost = Posted(1);
  ASSERT_EQ(signedPost.documentattachments_size(), 2);
  for (const auto& document : signedPost.documentattachments()) {
    const auto& attached = document.signedcontent().powerofattorney();
    EXPECT_TRUE(attached.usedefault());
    EXPECT_TRUE(attached.sendingtypefile());
  }
  for (const auto& document : delayedPost.documentattachments()) {
    EXPECT_FALSE(document.signedcontent().has_powerofattorney());
    EXPECT_FALSE(document.signedcontent().has_signature());
  }
}

// The two writers of a signature alone sign whatever the need-sign flag says,
// and mark test documents under a login session.
TEST_F(MessageToPostTest, SignatureWritersSignTheContentOrMarkTestDocuments) {
  // Scripted so any shelf request would succeed; the test then expects none for this small
  // content.
  service.Script("POST", "/ShelfUpload", Reply::With(200));
  auto context = Context(true);
  attachment::Torg12SellerAttachment document(context, Bytes("signed bytes"), "");
  // Need-sign is off, yet both writers below still sign.
  document.SetNeedSign(false);

  events::DocumentSignature signature;
  document.FillDocumentSignature(signature);
  events::DocumentSenderSignature sender;
  document.FillSenderSignature(sender);

  EXPECT_TRUE(core::utils::crypto::VerifyDetachedSignature(Bytes(signature.signature()), Bytes("signed bytes")));
  EXPECT_TRUE(core::utils::crypto::VerifyDetachedSignature(Bytes(sender.signature()), Bytes("signed bytes")));
  // Outside a login session no test mark is written, and the writers attach no power of attorney.
  EXPECT_FALSE(signature.has_signwithtestsignature() || signature.has_powerofattorney());
  EXPECT_TRUE(Sent("/ShelfUpload").empty());

  auto login = Context(false);
  attachment::Torg12SellerAttachment unsigned_(login, Bytes("x"), "");
  // A login context has no certificate, so the sender signature writer throws.
  EXPECT_THROW(unsigned_.FillSenderSignature(sender), Exception);
  // Marked as test, the document signature writer writes a test mark instead of a signature.
  unsigned_.SetIsTest(true);
  events::DocumentSignature marked;
  unsigned_.FillDocumentSignature(marked);
  EXPECT_TRUE(marked.signwithtestsignature());
  EXPECT_FALSE(marked.has_signature());
}

}  // namespace
