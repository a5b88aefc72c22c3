// Signatures over what the service prepared for a content patch, the
// sender's signatures of a draft's documents, and the senders that have the
// service prepare documents, then post the signatures or send the draft: the
// prepared bytes and their content id, the shared power of attorney, the
// recipient box that must be known before anything is downloaded, the test
// mark a test recipient brings, and replies that do not match the request.

#include "core/posting/attachment/draft_signature_attachment.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "content_patch_fixtures.h"
#include "core/posting/attachment/content_patch_attachments.h"
#include "core/posting/attachment/signature_attachment.h"
#include "core/posting/message_patch_to_post.h"
#include "core/posting/patch/draft_senders.h"
#include "core/posting/patch/patch_to_send.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "crypto/certificate_storage.h"
#include "crypto/cms.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "package_fixtures.h"
#include "posting_fixtures.h"
#include "support/cert_fixtures.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/core/api/unique_ids.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace {

namespace attachment = core::zendra::posting::attachment;
namespace events = Zendra::Api::Proto::Events;
using content_patch_fixtures::kSimple;
using package_fixtures::ServedBox;
using core::utils::exception::Exception;
using test_support::Reply;

// Copies the text byte for byte into std::byte form, which VerifyDetachedSignature takes for both
// the signature and the signed data.
std::vector<std::byte> Bytes(const std::string& text) {
  return std::vector<std::byte>(reinterpret_cast<const std::byte*>(text.data()),
                                reinterpret_cast<const std::byte*>(text.data()) + text.size());
}

// One entry as the service returns it for a prepared document of fixtures::kMessageId: the entity,
// the patched content id the signature must carry, and the exact bytes that get signed.
events::DocumentPatchedContent Prepared(const char* entity, const char* contentId, const char* content) {
  events::DocumentPatchedContent prepared;
  prepared.mutable_documentid()->set_messageid(fixtures::kMessageId);
  prepared.mutable_documentid()->set_entityid(entity);
  prepared.set_patchedcontentid(contentId);
  prepared.set_content(content);
  return prepared;
}

// The constructor installs the issued certificate in the user store, which lets Context find it by
// thumbprint. The download endpoint serves the draft document that unprepared signatures cover.
// The patch post is accepted, and SendDraft answers with a serialized message.
class DraftSignatureTest : public ::testing::Test {
 protected:
  DraftSignatureTest() {
    ztest::Install(issued, ztest::StoreLocation::User);
    service.Script("GET", "/V4/GetEntityContent", Reply::With(200, "<the draft document/>"));
    service.Script("POST", "/V3/PostMessagePatch", Reply::With(200));
    service.Script("POST", "/SendDraft", Reply::With(200, fixtures::MessageBuilder().Build()->SerializeAsString()));
    // otherBox is a test box; the own box is not; no other box is known.
    service.Handle("GET", "/GetBox", [this](const test_support::Received& request, std::size_t) {
      if (request.target.find(otherBox) != std::string::npos) return Reply::With(200, ServedBox(otherBox, true));
      if (request.target.find(posting_fixtures::kOwnBox) != std::string::npos)
        return Reply::With(200, ServedBox(posting_fixtures::kOwnBox, false));
      return Reply::With(404, "no such box");
    });
  }

  // Passing false gives a context with a null certificate, the login case; otherwise it carries
  // the certificate installed in the constructor.
  std::shared_ptr<core::zendra::api::BoxContext> Context(bool withCertificate = true) {
    return posting_fixtures::MakeContext(
        service.url(), withCertificate ? core::utils::crypto::FindPersonalCertificate(issued.thumbprint) : nullptr);
  }

  // A power of attorney chosen by a registered id, so the to-attach is not empty and conversion
  // emits a power-of-attorney element.
  static std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyToAttach> PowerOfAttorney() {
    auto attached = std::make_shared<core::zendra::power_of_attorney::PowerOfAttorneyToAttach>();
    attached->SetPowerOfAttorney(std::make_shared<core::zendra::power_of_attorney::PowerOfAttorney>(
        core::zendra::power_of_attorney::POAId("poa-1", "7700000000")));
    return attached;
  }

  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  ztest::IssuedCertificate issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Seller"}}));
  // The process keeps every box it fetched, test or not, under its id.
  const std::string otherBox = api_test::NewId();
  test_support::TestService service;
};

// A signature built from a prepared entry and a delayed document patch shares the patch's
// power-of-attorney object, the same pointer. Posted, it carries the prepared content id and a
// power of attorney, and it verifies over the prepared bytes. It needs no download, because the
// bytes came with the entry.
TEST_F(DraftSignatureTest, APreparedDocumentIsSignedAsPreparedWithThePatchsPowerOfAttorney) {
  const auto context = Context();
  attachment::DelayedDocumentContentPatch patch(context, *content_patch_fixtures::MakeDocument(kSimple, otherBox));
  patch.SetPowerOfAttorneyToAttach(PowerOfAttorney());
  const auto signature =
      std::make_shared<attachment::SignatureAttachment>(context, Prepared("doc", "pc-1", "<prepared/>"), patch);
  EXPECT_EQ(signature->GetPowerOfAttorneyToAttach(), patch.GetPowerOfAttorneyToAttach());

  auto posting = std::make_shared<core::zendra::posting::MessagePatchToPost>(fixtures::kMessageId);
  posting->Attachments = {signature};
  core::zendra::posting::PostMessagePatch(context, posting);
  events::MessagePatchToPost posted;
  ASSERT_TRUE(posted.ParseFromString(service.requests("/V3/PostMessagePatch").at(0).body));
  ASSERT_EQ(posted.signatures_size(), 1);
  const auto& element = posted.signatures(0);
  EXPECT_EQ(element.parententityid(), "doc");
  EXPECT_EQ(element.patchedcontentid(), "pc-1");
  EXPECT_TRUE(element.has_powerofattorney());
  // The check is against the prepared bytes, not the draft document that GetEntityContent would
  // serve.
  EXPECT_TRUE(core::utils::crypto::VerifyDetachedSignature(Bytes(element.signature()), Bytes("<prepared/>")));
  EXPECT_EQ(service.sent("/V4/GetEntityContent"), 0u);
}

// Each case throws COUNTERAGENT_ORGANIZATION_NOT_FOUND before any download. With no recipient, the
// expected details are empty, so only the id is really checked. With the all-zero recipient, the
// message must end with its BOXID detail.
TEST_F(DraftSignatureTest, TheRecipientBoxMustBeKnownBeforeAnythingIsDownloaded) {
  // The cache has no box for the all-zero id; a box the service answers
  // 404 for fails with the service's error.
  const std::string zero = "00000000-0000-0000-0000-000000000000";
  struct Case {
    const char* name;
    bool setZeroBox;
    std::string details;
  };
  const Case cases[] = {
      {"no recipient", false, ""},
      {"all-zero recipient", true, "BOXID: \"" + zero + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    attachment::DraftSignatureAttachment signature(Context(), *content_patch_fixtures::MakeDocument(kSimple, ""));
    if (c.setZeroBox) signature.SetToBoxId(core::zendra::id::BoxId(zero));
    events::DraftToSend draft;
    try {
      signature.ToProto(&draft);
      ADD_FAILURE() << "signed without a known recipient";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetId(), addin::errors::E_ZENDRA_CLIENT_COUNTERAGENT_ORGANIZATION_NOT_FOUND.id);
      const auto message = e.Message();
      // A char-by-char widening, which holds here because the expected details are plain ASCII.
      const std::u16string expectedDetails(c.details.begin(), c.details.end());
      // Guards the substr below: a start past the message's end would throw instead of failing the
      // expectation.
      ASSERT_GE(message.size(), expectedDetails.size());
      EXPECT_EQ(message.substr(message.size() - expectedDetails.size()), expectedDetails);
    }
  }
  EXPECT_EQ(service.sent("/V4/GetEntityContent"), 0u);
}

// With no certificate, signing a draft document for the test box marks the element to be signed
// with a test signature, with no patched content id. IsTest turns true only during ToProto, when
// the recipient box is looked up. The signed bytes are the downloaded draft document.
TEST_F(DraftSignatureTest, ATestRecipientMarksTheDraftSignatureTestUnderALogin) {
  attachment::DraftSignatureAttachment signature(Context(false),
                                                 *content_patch_fixtures::MakeDocument(kSimple, otherBox));
  EXPECT_FALSE(signature.IsTest());
  events::DraftToSend draft;
  signature.ToProto(&draft);
  ASSERT_EQ(draft.documentsignatures_size(), 1);
  EXPECT_EQ(draft.documentsignatures(0).parententityid(), "doc");
  EXPECT_TRUE(draft.documentsignatures(0).signwithtestsignature());
  EXPECT_FALSE(draft.documentsignatures(0).has_patchedcontentid());
  EXPECT_TRUE(signature.IsTest());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(signature.GetContentBytes().data()),
                        signature.GetContentBytes().size()),
            "<the draft document/>");
}

// The signature takes its recipient box from the draft content patch and signs the prepared bytes
// under content id pc-2 without downloading. A patch that never got a recipient box makes the
// signature's constructor throw.
TEST_F(DraftSignatureTest, APreparedDraftDocumentGoesToThePatchsBoxWithItsContentId) {
  const auto context = Context();
  attachment::DraftContentPatchAttachment patch(context, *content_patch_fixtures::MakeDocument(kSimple, ""));
  patch.SetToBoxId(core::zendra::id::BoxId(std::string(otherBox)));
  attachment::DraftSignatureAttachment signature(context, Prepared("doc", "pc-2", "<prepared draft/>"), patch);
  ASSERT_TRUE(signature.GetToBoxId());
  EXPECT_EQ(signature.GetToBoxId()->Text(), otherBox);

  events::DraftToSend draft;
  signature.ToProto(&draft);
  ASSERT_EQ(draft.documentsignatures_size(), 1);
  const auto& element = draft.documentsignatures(0);
  EXPECT_EQ(element.patchedcontentid(), "pc-2");
  EXPECT_TRUE(core::utils::crypto::VerifyDetachedSignature(Bytes(element.signature()), Bytes("<prepared draft/>")));
  EXPECT_EQ(service.sent("/V4/GetEntityContent"), 0u);

  attachment::DraftContentPatchAttachment without(context, *content_patch_fixtures::MakeDocument(kSimple, ""));
  EXPECT_THROW(attachment::DraftSignatureAttachment(context, Prepared("doc", "pc-3", "x"), without), Exception);
}

// The service's answer to a prepare request: the given entries.
std::string Answer(std::vector<events::DocumentPatchedContent> entries) {
  // Entries go into the reply in the given order, which the mismatch cases below rely on to model
  // swapped replies.
  events::PrepareDocumentsToSignResponse response;
  for (auto& entry : entries) *response.add_documentpatchedcontents() = std::move(entry);
  return response.SerializeAsString();
}

std::shared_ptr<core::zendra::document::Document> Draft(const char* entity, const std::string& recipient) {
  return content_patch_fixtures::MakeDocument(kSimple, recipient, false, entity);
}

// With no content patches, the sender skips the prepare request and sends the draft once. The body
// holds the own box, the draft id, the recipient and a signature over the downloaded document. The
// target's operationId is a version 4 UUID: a 4 opens the third group and 8, 9, a or b opens the
// fourth.
TEST_F(DraftSignatureTest, ADraftWithoutContentPatchingIsSentOnceWithItsSignaturesInline) {
  const auto context = Context();
  core::zendra::patch::DraftPatchSender sender(context);
  sender.Add(std::make_shared<attachment::DraftSignatureAttachment>(context, *Draft("doc", otherBox)));
  sender.Send();

  EXPECT_EQ(service.sent("/PrepareDocumentsToSign"), 0u);
  const auto sent = service.requests("/SendDraft");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::regex_match(sent[0].target, std::regex("/SendDraft\\?operationId=[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-"
                                                          "[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << sent[0].target;
  events::DraftToSend draft;
  ASSERT_TRUE(draft.ParseFromString(sent[0].body));
  EXPECT_EQ(draft.boxid(), posting_fixtures::kOwnBox);
  EXPECT_EQ(draft.draftid(), fixtures::kMessageId);
  EXPECT_EQ(draft.toboxid(), otherBox);
  ASSERT_EQ(draft.documentsignatures_size(), 1);
  EXPECT_TRUE(core::utils::crypto::VerifyDetachedSignature(Bytes(draft.documentsignatures(0).signature()),
                                                           Bytes("<the draft document/>")));
}

// Both patches go out in one prepare request, in insertion order, each with its recipient box. The
// reply's entries then become the draft's signatures in the same order, each carrying its content
// id and verifying over its own prepared bytes, and nothing is downloaded.
TEST_F(DraftSignatureTest, DraftContentPatchesArePreparedFirstAndTheirPreparedBytesSigned) {
  const auto context = Context();
  service.Script("POST", "/PrepareDocumentsToSign",
                 Reply::With(200, Answer({Prepared("first", "pc-1", "<first/>"), Prepared("second", "pc-2", "<second/>")})));
  core::zendra::patch::DraftPatchSender sender(context);
  sender.Add(std::make_shared<attachment::DraftContentPatchAttachment>(context, *Draft("first", otherBox)));
  sender.Add(std::make_shared<attachment::DraftContentPatchAttachment>(context, *Draft("second", otherBox)));
  sender.Send();

  const auto prepare = service.requests("/PrepareDocumentsToSign");
  ASSERT_EQ(prepare.size(), 1u);
  events::PrepareDocumentsToSignRequest request;
  ASSERT_TRUE(request.ParseFromString(prepare[0].body));
  EXPECT_EQ(request.boxid(), posting_fixtures::kOwnBox);
  ASSERT_EQ(request.draftdocumentstopatch_size(), 2);
  EXPECT_EQ(request.draftdocumentstopatch(1).documentid().entityid(), "second");
  EXPECT_EQ(request.draftdocumentstopatch(1).toboxid(), otherBox);

  events::DraftToSend draft;
  ASSERT_TRUE(draft.ParseFromString(service.requests("/SendDraft").at(0).body));
  EXPECT_EQ(draft.toboxid(), otherBox);
  ASSERT_EQ(draft.documentsignatures_size(), 2);
  const char* contents[] = {"<first/>", "<second/>"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(draft.documentsignatures(i).patchedcontentid(), i == 0 ? "pc-1" : "pc-2");
    EXPECT_TRUE(core::utils::crypto::VerifyDetachedSignature(Bytes(draft.documentsignatures(i).signature()),
                                                             Bytes(contents[i])));
  }
  EXPECT_EQ(service.sent("/V4/GetEntityContent"), 0u);
}

// Each reply is wrong for the request {first, second}: nothing is signed
// and the draft is not sent, and a delayed document's patch is not posted.
TEST_F(DraftSignatureTest, APreparedReplyThatDoesNotMatchTheRequestSignsAndSendsNothing) {
  // Made through Prepared and then cleared, so the entry carries no content field at all.
  auto noContent = Prepared("second", "pc-2", "");
  noContent.clear_content();
  struct Case {
    const char* name;
    std::vector<events::DocumentPatchedContent> entries;
  };
  const Case cases[] = {
      {"one entry fewer", {Prepared("first", "pc-1", "<first/>")}},
      {"swapped entries", {Prepared("second", "pc-2", "<second/>"), Prepared("first", "pc-1", "<first/>")}},
      {"an entry without content", {Prepared("first", "pc-1", "<first/>"), noContent}},
      {"one entry more",
       {Prepared("first", "pc-1", "<first/>"), Prepared("second", "pc-2", "<second/>"), Prepared("third", "pc-3", "")}},
  };
  const auto context = Context();
  // Each case runs the draft sender and the delayed-patch sender, each making one prepare request:
  // 4 cases × 2 senders = 8, checked below. Every Send throws COMMON_ERROR, so neither a draft nor
  // a patch is ever posted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.Script("POST", "/PrepareDocumentsToSign", Reply::With(200, Answer(c.entries)));
    core::zendra::patch::DraftPatchSender drafts(context);
    core::zendra::patch::PatchSender delayed(fixtures::kMessageId, context);
    for (const char* entity : {"first", "second"}) {
      drafts.Add(std::make_shared<attachment::DraftContentPatchAttachment>(context, *Draft(entity, otherBox)));
      // The delayed sender gets its own document objects, built from the same entity and recipient
      // as the draft sender's.
      auto document = Draft(entity, otherBox);
      delayed.Add(std::make_shared<attachment::DelayedDocumentContentPatch>(context, *document));
    }
    // The casts give both braced elements the same pointer type, which the range-for's initializer
    // list needs in order to deduce its element type.
    for (core::zendra::patch::IPatchSender* sender :
         {static_cast<core::zendra::patch::IPatchSender*>(&drafts), static_cast<core::zendra::patch::IPatchSender*>(&delayed)}) {
      try {
        sender->Send();
        ADD_FAILURE() << "a mismatched reply was signed";
      } catch (const Exception& e) {
        EXPECT_EQ(e.GetId(), addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR.id);
      }
    }
  }
  EXPECT_EQ(service.sent("/PrepareDocumentsToSign"), 8u);
  EXPECT_EQ(service.sent("/SendDraft"), 0u);
  EXPECT_EQ(service.sent("/V3/PostMessagePatch"), 0u);
}

// A delayed document and a plain signature for entity "other" go through one PatchSender. One
// prepare request is made. The single posted patch lists the plain signature first, without a
// content id, and the prepared "doc" signature second, carrying pc-9 and verifying over the
// prepared bytes.
TEST_F(DraftSignatureTest, ADelayedDocumentIsPreparedThenItsSignaturePostedAfterTheOtherEntities) {
  const auto context = Context();
  service.Script("POST", "/PrepareDocumentsToSign", Reply::With(200, Answer({Prepared("doc", "pc-9", "<ready/>")})));
  core::zendra::patch::PatchSender sender(fixtures::kMessageId, context);
  sender.Add(std::make_shared<attachment::DelayedDocumentContentPatch>(
      context, *content_patch_fixtures::MakeDocument(kSimple, otherBox)));
  sender.Add(std::make_shared<attachment::SignatureAttachment>(context, core::zendra::document::DocumentId(fixtures::kMessageId, "other"), false));
  sender.Send();

  ASSERT_EQ(service.sent("/PrepareDocumentsToSign"), 1u);
  events::MessagePatchToPost posted;
  ASSERT_TRUE(posted.ParseFromString(service.requests("/V3/PostMessagePatch").at(0).body));
  ASSERT_EQ(posted.signatures_size(), 2);
  EXPECT_EQ(posted.signatures(0).parententityid(), "other");
  EXPECT_FALSE(posted.signatures(0).has_patchedcontentid());
  EXPECT_EQ(posted.signatures(1).parententityid(), "doc");
  EXPECT_EQ(posted.signatures(1).patchedcontentid(), "pc-9");
  EXPECT_TRUE(core::utils::crypto::VerifyDetachedSignature(Bytes(posted.signatures(1).signature()), Bytes("<ready/>")));
}

}  // namespace
