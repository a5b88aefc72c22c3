// The replies a patch task posts, as a host script drives them, late-bound:
// AddToPatch with a reply action, the reply, receipts and content objects the
// items hand out, and what reaches the loopback service when the task sends
// (generation requests, the patch decoded from the wire, signatures checked
// over the posted bytes). The served message is stateful: a posted receipt
// marks its metadata finished, as the service does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/api/get_documents.h"
#include "core/domain/document/document_id.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "crypto/certificate.h"
#include "crypto/certificate_storage.h"
#include "crypto/cms.h"
#include "foundation/core/utils/string/conversions.h"
#include "objects/outgoing/reply_to_send.h"
#include "objects/poa/power_of_attorney_to_attach.h"
#include "objects/session/box.h"
#include "patch_task_fixture.h"
#include "support/cert_fixtures.h"
#include "support/platform_home.h"
#include "telemetry/metrics/telemetry.h"
#include "tests/objects/session/view_fixtures.h"
#include "tests/telemetry/metrics/recording_sink.h"
#include "zendra/api/proto/employees/employees.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace {

using namespace patch_tasks;
using core::zendra::document::Document;
using ztest::CallResult;
using ztest::LateBoundObject;

// Served as the employee's position by /GetMyEmployee; the first test expects it inside the signer
// XML under PositionSource "Certificate".
constexpr char kPosition[] = "Главный бухгалтер";
// ServeReplies is given these bytes, and the tests expect the posted content of every generated
// receipt, rejection or correction request to equal them exactly.
constexpr char kGenerated[] = "<generated reply/>";
// Answered for every /V4/GetEntityContent request; the signing test checks the posted detached
// signature against these bytes, which shows that the signature covers the downloaded entity.
constexpr char kEntityBytes[] = "the signed entity's bytes";
// Entity id of the counterparty's revocation request attachment; replies to that request must name
// it as their parent entity.
constexpr char kRevocationRequest[] = "0000000r-eeee-eeee-eeee-eeeeeeeeeeee";

// Reinterprets each char as one byte with no encoding conversion, so UTF-8 text stays byte for
// byte; empty text gives an empty vector.
std::vector<std::byte> Bytes(const std::string& text) {
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return std::vector<std::byte>(data, data + text.size());
}

// Both fields are compared as raw bytes, so this is true only when the signature matches exactly
// the content that was posted.
bool Verified(const proto::Events::SignedContent& content) {
  return core::utils::crypto::VerifyDetachedSignature(Bytes(content.signature()), Bytes(content.content()));
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127, such as UTF-8
// Cyrillic; it lets the thumbprint be matched whatever case the signer XML writes it in.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Each byte becomes one UTF-16 code unit, which gives the same text only when the input is ASCII.
std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Count is read once, then GetItem is called with zero-based indexes 0 to Count-1; an empty
// collection yields an empty vector.
std::vector<LateBoundObject> Elements(const LateBoundObject& collection) {
  std::vector<LateBoundObject> elements;
  const LONG count = collection.Get(u"Count").Long();
  for (LONG i = 0; i < count; ++i) elements.push_back(collection.Call(u"GetItem", {static_cast<int>(i)}).Object());
  return elements;
}

// The statistic events of one category.
class StatisticEvents {
 public:
  // Each call moves the newly taken events into events_ before counting, so the count is
  // cumulative since construction; the Signer test expects 2 per category because each kind reads
  // Signer twice under its own category.
  std::size_t Count(const std::string& category, const std::string& action) {
    for (auto& event : recording_.Take()) events_.push_back(std::move(event));
    return std::count_if(events_.begin(), events_.end(), [&](const rozozir::Event& event) {
      return event.category == category && event.action == action;
    });
  }

 private:
  // Records the ZN_Statistics topic for as long as this object lives, so a test must create it
  // before the calls whose events it counts.
  metrics_test::TopicRecording recording_{"ZN_Statistics"};
  std::vector<rozozir::Event> events_;  // every event taken so far
};

// The fixture installs a certificate, scripts the loopback service, signs in by certificate and
// makes a fresh patch task before each test body runs.
class Replies : public PatchService {
 protected:
  Replies() {
    // Sign-in by thumbprint and signing look the certificate up in the user store, so it must be
    // installed before Connect runs.
    ztest::Install(issued, ztest::StoreLocation::User);
    auto catalogue = proto::Documents::Types::GetDocumentTypesResponseV2();
    auto* type = catalogue.add_documenttypes();
    *type = document_fixtures::UtdType();
    // The RequestCorrection cases rely on this flag: AddToPatch offers a correction request only
    // for a document type version that supports one.
    type->mutable_functions(0)->mutable_versions(0)->set_supportscorrectionrequest(true);
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, catalogue.SerializeAsString()));
    // This position is what later appears in the signer XML when the signer is taken from the
    // certificate.
    service.Script("GET", "/GetMyEmployee", Reply::With(200, EmployeeReply(kPosition)));
    ServeReplies(kGenerated);
    service.Script("GET", "/V4/GetEntityContent", Reply::With(200, kEntityBytes));
    // A posted receipt answers what its document owed: the served record
    // then reads finished, as the service would report it.
    service.Handle("POST", "/V3/PostMessagePatch", [this](const Received& request, std::size_t) {
      // A dropped post leaves the served record unchanged, so the task sees nothing answered and
      // the tests can check that the post is not retried.
      if (failPosts) return Reply::Dropped();
      proto::Events::MessagePatchToPost patch;
      // The parse result is not checked; an unparsable body gives an empty message id, which
      // matches no served message.
      patch.ParseFromString(request.body);
      // followUp and messages are shared with the test body, which sets followUp under the same
      // lock.
      std::lock_guard guard(lock);
      auto found = messages.find(patch.messageid());
      // Only a patch that carries receipts for a served message changes the record; signatures and
      // rejections leave it as it was.
      if (found != messages.end() && patch.receipts_size() > 0) {
        // Entity 0 is the document itself, because Served builds each message with the document
        // first and appends children after it.
        auto* record = found->second.mutable_entities(0)->mutable_documentinfo();
        record->mutable_recipientreceiptmetadata()->set_receiptstatus(proto::Documents::Finished);
        // followUp is one-shot: the first receipt post adds a confirmation entity that needs a
        // receipt, and it is cleared so that the second receipt post takes the else branch and
        // leaves nothing due.
        if (followUp) {
          // The receipt brought a confirmation that now needs its own.
          followUp = false;
          record->mutable_confirmationmetadata()->set_receiptstatus(proto::Documents::HaveToCreateReceipt);
          *found->second.add_entities() =
              fixtures::Attachment(kConfirmation, found->second.entities(0).entityid(), 3, fixtures::Minute(7));
        } else {
          record->mutable_confirmationmetadata()->set_receiptstatus(proto::Documents::Finished);
        }
      }
      // Every patch that is not dropped is answered 200 with no body, whatever it carries.
      return Reply::With(200);
    });
    // Certificate sign-in is the default; a test that needs a login calls Connect(false), which
    // also replaces the task.
    Connect(true);
  }

  // A box over the service, signed in by the certificate or by login, and its patch task.
  void Connect(bool byCertificate) {
    // The thumbprint is the issued certificate's, so certificate sign-in signs with the same key
    // that the tests verify against.
    SignIn(byCertificate, issued.thumbprint);
    // The box wraps the fixture's context, so the task sees the documents that Serve put on the
    // service.
    const CallResult made = LateBoundObject(CBox::Wrap(context).p).Call(u"CreatePatchTask");
    // ASSERT here returns from Connect only; the test goes on with whatever task was held before,
    // so a failure shows as this assertion.
    ASSERT_TRUE(made.ok()) << made;
    task = made.Object();
  }

  // Message `n` with one inbound UTD, entity `n`, whose record `tune` sets;
  // `children` are further entities of the message (attachment type, parent).
  LateBoundObject Served(int n, const std::function<void(proto::Documents::Document&)>& tune,
                         const std::vector<proto::Events::Entity>& children = {}) {
    // Message n holds one entity numbered n, so the document of Served(2, ...) is EntityId(2) in
    // MessageId(2).
    auto letter = Letter(MessageId(n), {n});
    // The tune is applied before Serve, so the document is read back already in the state the test
    // wants.
    tune(*letter.mutable_entities(0)->mutable_documentinfo());
    // Children are appended after the document, which keeps the document at entity index 0, where
    // the post handler expects it.
    for (const auto& child : children) *letter.add_entities() = child;
    Serve(letter);
    // The document is fetched by its message and entity ids through the same context that the box
    // uses.
    auto document = core::zendra::api::GetDocuments(context).GetByDocumentId(
        core::zendra::document::DocumentId(MessageId(n), EntityId(n)), false, false);
    EXPECT_TRUE(document);
    return Object(document);
  }

  // The box's signature is awaited: it may sign or refuse.
  static void AwaitsSignature(proto::Documents::Document& record) {
    // In this state the tests offer Sign, Reject and RequestCorrection but not Revoke.
    record.set_revocationstatus(proto::Documents::RevocationStatusNone);
    record.set_sendersignaturestatus(proto::Documents::SenderSignatureCheckedAndValid);
    record.set_recipientresponsestatus(proto::Documents::WaitingForRecipientSignature);
  }
  static void ReceiptDue(proto::Documents::Document& record) {
    // Only the receipt metadata is set; confirmation metadata is left for tests that also need it.
    record.mutable_recipientreceiptmetadata()->set_receiptstatus(proto::Documents::HaveToCreateReceipt);
  }

  // The one item `action` makes for `document`, and its content object.
  LateBoundObject Content(const LateBoundObject& document, const char16_t* action) {
    // AddToPatch returns a collection of items, which can be empty when the action does not apply
    // to the document.
    const CallResult added = task.Call(u"AddToPatch", {document, action});
    EXPECT_TRUE(added.ok()) << added;
    const auto items = Elements(added.Object());
    EXPECT_EQ(items.size(), 1u);
    // On any other count an empty object is returned, so callers that ASSERT_TRUE on the reply
    // stop there.
    if (items.size() != 1) return {};
    const CallResult content = items[0].Get(u"PatchContent");
    EXPECT_TRUE(content.ok()) << content;
    return content.Object();
  }

  // The errors of the task's patch results, in message order.
  std::vector<std::u16string> Send() {
    // Send returns one result per message; a successful result has an empty Error text, so a clean
    // send of two messages reads as two empty strings.
    const CallResult sent = task.Call(u"Send");
    EXPECT_TRUE(sent.ok()) << sent;
    std::vector<std::u16string> errors;
    for (const auto& result : Elements(sent.Object())) errors.push_back(result.Get(u"Error").Text());
    return errors;
  }

  // Parses each request recorded on `path` as Request, in the order that Sent returns them; a body
  // that fails to parse is reported but still kept as an empty message.
  template <class Request>
  std::vector<Request> Generations(const std::string& path) const {
    std::vector<Request> requests;
    for (const auto& received : Sent(path)) {
      requests.emplace_back();
      EXPECT_TRUE(requests.back().ParseFromString(received.body));
    }
    return requests;
  }

  // Id of the confirmation entity that the post handler adds when followUp is set; the follow-up
  // receipt is generated for it.
  static constexpr const char* kConfirmation = "0000000d-eeee-eeee-eeee-eeeeeeeeeeee";
  bool followUp = false;  // guarded by `lock`
  // A fresh platform home for each test; the file-loading case builds the path of a file that does
  // not exist under it.
  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  // Common name "Signer"; its thumbprint is expected in the signer XML of receipts generated under
  // certificate sign-in.
  ztest::IssuedCertificate issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Signer"}}));
  // Replaced by every Connect, so a test that reconnects adds its items to a new, empty task.
  LateBoundObject task;
};

TEST_F(Replies, AReceiptIsGeneratedSignedPostedAndFollowedUntilNoneIsDue) {
  // Only the receipt is due, so a single generation and a single post are expected.
  const LateBoundObject document = Served(1, ReceiptDue);
  const LateBoundObject receipts = Content(document, u"Receipt");
  const CallResult powerOfAttorney = receipts.Get(u"PowerOfAttorneyToAttach");
  ASSERT_TRUE(powerOfAttorney.ok()) << powerOfAttorney;
  // UseDefault set here must surface as the Storage element of the signer XML.
  ASSERT_TRUE(powerOfAttorney.Object().Put(u"UseDefault", true).ok());

  // One message, so one result, and an empty error means the send succeeded.
  EXPECT_EQ(Send(), std::vector<std::u16string>{u""});

  const auto generations = Generations<proto::Invoicing::ReceiptGenerationRequestV2>("/V2/GenerateReceiptXml");
  // Exactly one generation: after the post, the handler marks the receipt finished, so the re-read
  // finds no further receipt due.
  ASSERT_EQ(generations.size(), 1u);
  EXPECT_EQ(generations[0].messageid(), MessageId(1));
  EXPECT_EQ(generations[0].attachmentid(), EntityId(1));
  const std::string signer = generations[0].signerxml();
  // Both sides are lowercased, so the check passes whatever case the thumbprint is written in.
  EXPECT_NE(Lower(signer).find("certificatethumbprint=\"" + Lower(issued.thumbprint) + "\""), std::string::npos)
      << signer;
  EXPECT_NE(signer.find("<Position PositionSource=\"Certificate\">" + std::string(kPosition) + "</Position>"),
            std::string::npos)
      << signer;
  EXPECT_NE(signer.find("<Storage UseDefault=\"true\""), std::string::npos) << signer;

  // One patch: the re-read finds the receipt finished and posts no other.
  const auto patches = Patches();
  // One patch also shows that no second receipt was generated from a stale record.
  ASSERT_EQ(patches.size(), 1u);
  ASSERT_EQ(patches[0].patch.receipts_size(), 1);
  const auto& receipt = patches[0].patch.receipts(0);
  EXPECT_EQ(receipt.parententityid(), EntityId(1));
  EXPECT_EQ(receipt.signedcontent().content(), kGenerated);
  EXPECT_TRUE(Verified(receipt.signedcontent()));
  const auto requests = service.requests();
  // If no post is found, post equals end, any_of sees an empty range, and the expectation fails.
  const auto post = std::find_if(requests.begin(), requests.end(),
                                 [](const Received& r) { return r.target.rfind("/V3/PostMessagePatch", 0) == 0; });
  // A GetMessage after the post is the re-read that decides whether another receipt is due.
  EXPECT_TRUE(
      std::any_of(post, requests.end(), [](const Received& r) { return r.target.rfind("/V5/GetMessage", 0) == 0; }));
}

TEST_F(Replies, EveryReceiptOfADocumentCarriesThePowerOfAttorneyTheHostFilled) {
  // The document entity's own receipt and its confirmation's.
  const LateBoundObject document =
      Served(1,
             [](proto::Documents::Document& record) {
               ReceiptDue(record);
               record.mutable_confirmationmetadata()->set_receiptstatus(proto::Documents::HaveToCreateReceipt);
             },
             {fixtures::Attachment("0000000c-eeee-eeee-eeee-eeeeeeeeeeee", EntityId(1), 3, fixtures::Minute(5))});
  const LateBoundObject receipts = Content(document, u"Receipt");
  // The power of attorney is set once on the receipts object and must reach both receipts.
  ASSERT_TRUE(receipts.Get(u"PowerOfAttorneyToAttach").Object().Put(u"UseDefault", true).ok());

  EXPECT_EQ(Send(), std::vector<std::u16string>{u""});

  const auto generations = Generations<proto::Invoicing::ReceiptGenerationRequestV2>("/V2/GenerateReceiptXml");
  // The document's own receipt is generated first and the confirmation's second.
  ASSERT_EQ(generations.size(), 2u);
  EXPECT_EQ(generations[0].attachmentid(), EntityId(1));
  EXPECT_EQ(generations[1].attachmentid(), "0000000c-eeee-eeee-eeee-eeeeeeeeeeee");
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 1u);
  // Both receipts belong to one message, so they go out in a single patch.
  ASSERT_EQ(patches[0].patch.receipts_size(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(generations[i].signerxml().find("<Storage UseDefault=\"true\""), std::string::npos);
    EXPECT_TRUE(patches[0].patch.receipts(i).signedcontent().has_powerofattorney());
    EXPECT_TRUE(Verified(patches[0].patch.receipts(i).signedcontent()));
  }
}

TEST_F(Replies, AFollowUpReceiptCarriesThePowerOfAttorneyOfTheFirst) {
  // The document starts with only its own receipt due; the confirmation appears only after the
  // first receipt is posted.
  const LateBoundObject document = Served(1, ReceiptDue);
  {
    std::lock_guard guard(lock);
    // Set under the lock and before the first post, so the handler adds the confirmation when that
    // post arrives.
    followUp = true;
  }
  const LateBoundObject receipts = Content(document, u"Receipt");
  ASSERT_TRUE(receipts.Get(u"PowerOfAttorneyToAttach").Object().Put(u"UseDefault", true).ok());

  EXPECT_EQ(Send(), std::vector<std::u16string>{u""});

  const auto generations = Generations<proto::Invoicing::ReceiptGenerationRequestV2>("/V2/GenerateReceiptXml");
  ASSERT_EQ(generations.size(), 2u);
  // The second generation targets the confirmation that the handler added, which proves that the
  // task re-read the message after the first post.
  EXPECT_EQ(generations[1].attachmentid(), kConfirmation);
  const auto patches = Patches();
  // Two patches of one receipt each: the follow-up goes out as its own post, and it still carries
  // the power of attorney chosen for the first.
  ASSERT_EQ(patches.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(generations[i].signerxml().find("<Storage UseDefault=\"true\""), std::string::npos);
    ASSERT_EQ(patches[i].patch.receipts_size(), 1);
    EXPECT_TRUE(patches[i].patch.receipts(0).signedcontent().has_powerofattorney());
  }
}

TEST_F(Replies, UnderALoginTheSignerIsTheFixedPersonAndOnlyATestDocumentIsPosted) {
  // A login replaces the certificate sign-in and makes a new task.
  Connect(false);
  const LateBoundObject test = Served(1, [](proto::Documents::Document& record) {
    ReceiptDue(record);
    // Under a login, only a test document can still be signed, with a test signature.
    record.set_istest(true);
  });
  const LateBoundObject real = Served(2, ReceiptDue);
  Content(test, u"Receipt");
  Content(real, u"Receipt");

  // The results follow message order: message 1, the test document, then message 2.
  const auto errors = Send();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], u"");
  // The real document fails with an error that asks for sign-in by certificate, and no patch is
  // posted for it.
  EXPECT_NE(errors[1].find(u"Для выполнения операции необходимо авторизоваться по сертификату"), std::u16string::npos)
      << views_test::Utf8(errors[1]);

  // Under a login, every generated signer is the fixed person with a manual position, and no
  // Certificate element is written.
  for (const auto& generation : Generations<proto::Invoicing::ReceiptGenerationRequestV2>("/V2/GenerateReceiptXml")) {
    const std::string& signer = generation.signerxml();
    EXPECT_NE(signer.find("LastName=\"Зендра\""), std::string::npos) << signer;
    EXPECT_NE(signer.find("FirstName=\"Сертификат\""), std::string::npos) << signer;
    EXPECT_NE(signer.find("MiddleName=\"Тестовый\""), std::string::npos) << signer;
    EXPECT_NE(signer.find("PositionSource=\"Manual\""), std::string::npos) << signer;
    EXPECT_EQ(signer.find("Certificate "), std::string::npos) << signer;
  }
  const auto patches = Patches();
  // Only the test document's patch is posted.
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches[0].patch.messageid(), MessageId(1));
  ASSERT_EQ(patches[0].patch.receipts_size(), 1);
  // The receipt asks the service to sign with the test signature, since no certificate was used to
  // sign in.
  EXPECT_TRUE(patches[0].patch.receipts(0).signedcontent().signwithtestsignature());
}

TEST_F(Replies, TheReplyObjectsShowTheirContentsAndPowerOfAttorney) {
  // Created before any Signer read, so those reads fall inside the recording.
  StatisticEvents events;
  const LateBoundObject document = Served(1, AwaitsSignature);
  // Already signed by the recipient, so only Revoke applies to it among the kinds below.
  const LateBoundObject revocable = Served(2, [](proto::Documents::Document& record) {
    record.set_revocationstatus(proto::Documents::RevocationStatusNone);
    record.set_sendersignaturestatus(proto::Documents::SenderSignatureCheckedAndValid);
    record.set_recipientresponsestatus(proto::Documents::WithRecipientSignature);
  });
  // Each row gives an action, the document that takes it, the interface the reply must answer, its
  // content's Type and the statistics category of a Signer read.
  const struct Kind {
    const char16_t* action;
    const LateBoundObject* document;
    const IID* iid;
    const char16_t* type;
    const char* category;  // of the usage event of Signer; null: none, or no Signer
  } kinds[] = {
      {u"Sign", &document, &IID_IAcceptanceToSend, u"DocumentSignature", nullptr},
      {u"RequestCorrection", &document, &IID_ICorrectionRequestToSend, u"InvoiceCorrectionRequest",
       "CorrectionRequestContent"},
      {u"Reject", &document, &IID_IRejectionToSend, u"XmlSignatureRejection", "FormalizedRejectionContent"},
      {u"Revoke", &revocable, &IID_IRevocationRequestToSend, u"RevocationRequest", nullptr},
  };
  // Every kind goes through the same checks, and the acceptance stops early because its content
  // has no comment or Signer.
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(views_test::Utf8(kind.action));
    const LateBoundObject reply = Content(*kind.document, kind.action);
    ASSERT_TRUE(reply);

    // One object answers the kind's interface and IReplyToSend; errors are
    // reported under IReplyToSend's id, which ISupportErrorInfo disowns.
    ATL::CComPtr<IUnknown> own, base;
    ASSERT_EQ(reply.get()->QueryInterface(*kind.iid, reinterpret_cast<void**>(&own)), S_OK);
    ASSERT_EQ(reply.get()->QueryInterface(IID_IReplyToSend, reinterpret_cast<void**>(&base)), S_OK);
    EXPECT_EQ(own.p, base.p);
    ATL::CComQIPtr<ISupportErrorInfo> errors(reply.get());
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(*kind.iid), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IReplyToSend), S_FALSE);

    const CallResult content = reply.Get(u"Content");
    ASSERT_EQ(content.vt(), VT_DISPATCH) << content;
    // A second read yields the same dispatch pointer, so the reply keeps one content object rather
    // than making a new one on each read.
    EXPECT_EQ(reply.Get(u"Content").value.pdispVal, content.value.pdispVal);
    EXPECT_EQ(content.Object().Get(u"Type").Text(), kind.type);
    const CallResult powerOfAttorney = reply.Get(u"PowerOfAttorneyToAttach");
    ASSERT_EQ(powerOfAttorney.vt(), VT_DISPATCH) << powerOfAttorney;
    // The power of attorney object is kept the same way as the content.
    EXPECT_EQ(reply.Get(u"PowerOfAttorneyToAttach").value.pdispVal, powerOfAttorney.value.pdispVal);
    // The acceptance content exposes only Type, so the comment and Signer checks below are skipped
    // for it.
    if (kind.iid == &IID_IAcceptanceToSend) continue;

    const LateBoundObject filled = content.Object();
    ASSERT_TRUE(filled.Put(u"comment", u"первый").ok());
    // The second Put replaces the first, as the read below shows.
    ASSERT_TRUE(filled.Put(u"comment", u"Не согласны с ценой").ok());
    EXPECT_EQ(filled.Get(u"comment").Text(), u"Не согласны с ценой");
    // Two reads, two objects over one signer record.
    const CallResult first = filled.Get(u"Signer");
    const CallResult second = filled.Get(u"Signer");
    ASSERT_TRUE(first.ok() && second.ok()) << first << second;
    EXPECT_NE(first.value.pdispVal, second.value.pdispVal);
    ASSERT_TRUE(first.Object().Put(u"Surname", u"Сидорова").ok());
    // The write through the first wrapper is seen through the second, because both wrap one signer
    // record.
    EXPECT_EQ(second.Object().Get(u"Surname").Text(), u"Сидорова");
    if (kind.category != nullptr) {
      // Each of the two Signer reads reports one usage event; the category is different for each
      // kind, so the cumulative count stays 2.
      EXPECT_EQ(events.Count(kind.category, "Signer"), 2u);
    }
  }
  // Reading Signer of a revocation request content reports no event under its category.
  EXPECT_EQ(events.Count("RevocationRequestContent", "Signer"), 0u);
}

TEST_F(Replies, ARejectionSendsItsCommentAlsoWhenEmpty) {
  const LateBoundObject commented = Served(1, AwaitsSignature);
  const LateBoundObject plain = Served(2, AwaitsSignature);
  // Only message 1 gets a comment; message 2 keeps the default.
  ASSERT_TRUE(Content(commented, u"Reject").Get(u"Content").Object().Put(u"comment", u"Не тот договор").ok());
  Content(plain, u"Reject");

  // Two messages give two results, both successful.
  EXPECT_EQ(Send(), (std::vector<std::u16string>{u"", u""}));

  std::map<std::string, std::string> comments;
  for (const auto& generation :
       Generations<proto::Invoicing::SignatureRejectionGenerationRequestV2>("/V2/GenerateSignatureRejectionXml")) {
    // The comment field is set even when it is empty, so the service receives an explicit empty
    // comment.
    EXPECT_TRUE(generation.has_comment());
    // Signed in by certificate, so the position is taken from the certificate.
    EXPECT_NE(generation.signerxml().find("PositionSource=\"Certificate\""), std::string::npos);
    // Keyed by message id because the test does not rely on the order in which the two generations
    // arrive.
    comments[generation.messageid()] = generation.comment();
  }
  EXPECT_EQ(comments, (std::map<std::string, std::string>{{MessageId(1), "Не тот договор"}, {MessageId(2), ""}}));
  // Each patch carries one rejection whose content is the generated bytes, signed over exactly
  // those bytes.
  for (const auto& posted : Patches()) {
    ASSERT_EQ(posted.patch.xmlsignaturerejections_size(), 1);
    EXPECT_EQ(posted.patch.xmlsignaturerejections(0).signedcontent().content(), kGenerated);
    EXPECT_TRUE(Verified(posted.patch.xmlsignaturerejections(0).signedcontent()));
  }
}

TEST_F(Replies, LoadedBytesArePostedAsTheyAreAndEmptyOnesFailTheSend) {
  const LateBoundObject loaded = Served(1, AwaitsSignature);
  const LateBoundObject emptied = Served(2, AwaitsSignature);
  const LateBoundObject rejection = Content(loaded, u"Reject");
  ASSERT_TRUE(rejection.Get(u"Content").Object().Put(u"comment", u"не дойдёт").ok());

  // Loading a file that does not exist fails, and the error names this member as its source.
  const CallResult missing = rejection.Call(u"LoadContentFromFile", {U16((home.path() / "missing.xml").string())});
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.source, u"ReplyToSend.LoadContentFromFile");
  // After a failed load, the reply still holds its content object.
  EXPECT_EQ(rejection.Get(u"Content").vt(), VT_DISPATCH);

  const CallResult bad = rejection.Call(u"LoadContentFromBase64", {u"не base64"});
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.source, u"ReplyToSend.LoadContentFromBase64");
  // Invalid base64 fails the same way and also leaves the content object in place.
  EXPECT_EQ(rejection.Get(u"Content").vt(), VT_DISPATCH);

  ASSERT_TRUE(rejection.Call(u"LoadContentFromBase64", {u"Zmlyc3Q="}).ok());
  const std::string bytes = "<ready rejection/>";
  const std::string encoded =
      core::utils::string::ToBase64(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
  // A later load replaces the earlier one, so the bytes posted are these.
  ASSERT_TRUE(rejection.Call(u"LoadContentFromBase64", {U16(encoded)}).ok());
  // Once raw bytes are loaded, Content reads VT_EMPTY: the loaded bytes take the place of the
  // content object.
  EXPECT_EQ(rejection.Get(u"Content").vt(), VT_EMPTY);

  // Empty bytes load without error; they are refused only when the task sends, with an error
  // saying that the content cannot be empty.
  ASSERT_TRUE(Content(emptied, u"Reject").Call(u"LoadContentFromBase64", {u""}).ok());

  const auto errors = Send();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], u"");
  EXPECT_NE(errors[1].find(u"Контент не может быть пустым"), std::u16string::npos) << views_test::Utf8(errors[1]);

  // Neither reply was generated: loaded bytes skip generation, and the empty one fails before it
  // reaches the service.
  EXPECT_TRUE(Sent("/V2/GenerateSignatureRejectionXml").empty());
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches[0].patch.messageid(), MessageId(1));
  ASSERT_EQ(patches[0].patch.xmlsignaturerejections_size(), 1);
  // The loaded bytes are posted as they are, with nothing regenerated or re-encoded.
  EXPECT_EQ(patches[0].patch.xmlsignaturerejections(0).signedcontent().content(), bytes);
  EXPECT_TRUE(Verified(patches[0].patch.xmlsignaturerejections(0).signedcontent()));
}

TEST_F(Replies, SigningDownloadsTheEntityAndNamesNoPatchedContent) {
  Content(Served(1, AwaitsSignature), u"Sign");
  EXPECT_EQ(Send(), std::vector<std::u16string>{u""});

  // Signing downloads the entity once, by its entity id, to sign its bytes.
  const auto downloads = Sent("/V4/GetEntityContent");
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(QueryValue(downloads[0].target, "entityId"), EntityId(1));
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 1u);
  ASSERT_EQ(patches[0].patch.signatures_size(), 1);
  const auto& signature = patches[0].patch.signatures(0);
  EXPECT_EQ(signature.parententityid(), EntityId(1));
  // A plain signature names no patched content.
  EXPECT_FALSE(signature.has_patchedcontentid());
  // The detached signature verifies against the downloaded bytes, so it was made over the entity
  // itself.
  EXPECT_TRUE(core::utils::crypto::VerifyDetachedSignature(Bytes(signature.signature()), Bytes(kEntityBytes)));
}

TEST_F(Replies, ACorrectionIsRequestedOnlyOnce) {
  const LateBoundObject requested = Served(1, [](proto::Documents::Document& record) {
    AwaitsSignature(record);
    // Any nonzero amendment flags mean a correction was already requested for this document.
    record.mutable_amendmentrequestmetadata()->set_amendmentflags(1);
  });
  const CallResult none = task.Call(u"AddToPatch", {requested, u"RequestCorrection"});
  ASSERT_TRUE(none.ok()) << none;
  // AddToPatch does not fail here; it returns an empty collection, and nothing is queued for
  // message 1.
  EXPECT_EQ(none.Object().Get(u"Count").Long(), 0);

  Content(Served(2, AwaitsSignature), u"RequestCorrection");
  EXPECT_EQ(Send(), std::vector<std::u16string>{u""});
  const auto generations = Generations<proto::Invoicing::InvoiceCorrectionRequestGenerationRequestV2>(
      "/V2/GenerateInvoiceCorrectionRequestXml");
  ASSERT_EQ(generations.size(), 1u);
  // Only message 2 was generated, which confirms that message 1 added nothing to the task.
  EXPECT_EQ(generations[0].attachmentid(), EntityId(2));
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 1u);
  ASSERT_EQ(patches[0].patch.correctionrequests_size(), 1);
  EXPECT_EQ(patches[0].patch.correctionrequests(0).signedcontent().content(), kGenerated);
}

TEST_F(Replies, RevocationRequestsTheirAcceptanceAndTheirRefusal) {
  // Our request, without a comment.
  Content(Served(1,
                 [](proto::Documents::Document& record) {
                   // Signed by both sides with no revocation yet, so Revoke makes this box's own
                   // revocation request.
                   record.set_revocationstatus(proto::Documents::RevocationStatusNone);
                   record.set_sendersignaturestatus(proto::Documents::SenderSignatureCheckedAndValid);
                   record.set_recipientresponsestatus(proto::Documents::WithRecipientSignature);
                 }),
          u"Revoke");
  // The counterparty's pending request: Revoke signs it, RejectRevocation refuses it.
  const auto asked = [](proto::Documents::Document& record) {
    // The counterparty has asked for revocation, so the reply answers the request entity rather
    // than the document.
    record.set_revocationstatus(proto::Documents::RequestsMyRevocation);
  };
  // The request attachment's parent is the document entity of message 2.
  const auto request = fixtures::Attachment(kRevocationRequest, EntityId(2), 29, fixtures::Minute(5));
  const LateBoundObject accepted = Content(Served(2, asked, {request}), u"Revoke");
  // Accepting the counterparty's request is a signature, so its content reads DocumentSignature.
  EXPECT_EQ(accepted.Get(u"Content").Object().Get(u"Type").Text(), u"DocumentSignature");
  const LateBoundObject refused =
      Content(Served(3, asked, {fixtures::Attachment(kRevocationRequest, EntityId(3), 29, fixtures::Minute(5))}),
              u"RejectRevocation");
  // Refusing the request is a signature rejection, so its content reads XmlSignatureRejection.
  EXPECT_EQ(refused.Get(u"Content").Object().Get(u"Type").Text(), u"XmlSignatureRejection");

  EXPECT_EQ(Send(), (std::vector<std::u16string>{u"", u"", u""}));

  // Only message 1 generates a revocation request; the request ids travel in the query string and
  // the body carries the info.
  const auto revocations = Sent("/V2/GenerateRevocationRequestXml");
  ASSERT_EQ(revocations.size(), 1u);
  EXPECT_EQ(QueryValue(revocations[0].target, "messageId"), MessageId(1));
  EXPECT_EQ(QueryValue(revocations[0].target, "attachmentId"), EntityId(1));
  proto::Invoicing::RevocationRequestInfo info;
  ASSERT_TRUE(info.ParseFromString(revocations[0].body));
  // No comment was given, so the comment field is left unset rather than empty.
  EXPECT_FALSE(info.has_comment());

  const auto refusals =
      Generations<proto::Invoicing::SignatureRejectionGenerationRequestV2>("/V2/GenerateSignatureRejectionXml");
  ASSERT_EQ(refusals.size(), 1u);
  // The refusal is generated for the request attachment, not for the document.
  EXPECT_EQ(refusals[0].attachmentid(), kRevocationRequest);

  // Keyed by message id because the order of the three posts is not asserted.
  std::map<std::string, proto::Events::MessagePatchToPost> posted;
  for (const auto& patch : Patches()) posted[patch.patch.messageid()] = patch.patch;
  ASSERT_EQ(posted.size(), 3u);
  ASSERT_EQ(posted[MessageId(1)].revocationrequests_size(), 1);
  EXPECT_EQ(posted[MessageId(1)].revocationrequests(0).parententityid(), EntityId(1));
  EXPECT_TRUE(Verified(posted[MessageId(1)].revocationrequests(0).signedcontent()));
  ASSERT_EQ(posted[MessageId(2)].signatures_size(), 1);
  // Accepting the request signs the request attachment, so the signature's parent is that
  // attachment.
  EXPECT_EQ(posted[MessageId(2)].signatures(0).parententityid(), kRevocationRequest);
  ASSERT_EQ(posted[MessageId(3)].xmlsignaturerejections_size(), 1);
  EXPECT_EQ(posted[MessageId(3)].xmlsignaturerejections(0).parententityid(), kRevocationRequest);
}

TEST_F(Replies, AFailedGenerationOrADroppedPostIsTheResultsErrorAndIsNotRetried) {
  // Only the rejection generation fails; sign-in and the other scripts stay as the fixture set
  // them.
  service.Script("POST", "/V2/GenerateSignatureRejectionXml", Reply::With(500, "generation failed"));
  Content(Served(1, AwaitsSignature), u"Reject");
  auto errors = Send();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0], u"");
  // One attempt at generation and no post: a failed generation ends that message's reply without a
  // retry.
  EXPECT_EQ(Sent("/V2/GenerateSignatureRejectionXml").size(), 1u);
  EXPECT_TRUE(Sent("/V3/PostMessagePatch").empty());

  // A fresh task, so the failed item of message 1 is not sent again.
  Connect(true);
  failPosts = true;
  const LateBoundObject rejection = Content(Served(2, AwaitsSignature), u"Reject");
  // Loaded bytes skip generation, so only the dropped post is exercised.
  ASSERT_TRUE(rejection.Call(u"LoadContentFromBase64", {u"Zmlyc3Q="}).ok());
  errors = Send();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0], u"");
  // One attempt: a dropped post becomes the result's error and is not retried.
  EXPECT_EQ(Sent("/V3/PostMessagePatch").size(), 1u);
}

TEST_F(Replies, AnAcceptanceTakesTheSigningTasksPowerOfAttorney) {
  const LateBoundObject acceptance = Content(Served(1, AwaitsSignature), u"Sign");
  auto model = std::make_shared<core::zendra::power_of_attorney::PowerOfAttorneyToAttach>();
  // UseDefault is set so that the posted signature carries a power of attorney.
  model->SetUseDefault(true);
  ATL::CComPtr<IPowerOfAttorneyToAttach> chosen = CPowerOfAttorneyToAttach::Wrap(context, model);
  // OwnObject reaches the implementation behind the late-bound acceptance, to set the power of
  // attorney from outside the host's interface.
  OwnObject<CAcceptanceToSend>(acceptance.get())->SetPowerOfAttorneyToAttach(chosen);
  // The getter returns exactly the object that was set, not a copy.
  EXPECT_EQ(acceptance.Get(u"PowerOfAttorneyToAttach").value.pdispVal, static_cast<IDispatch*>(chosen.p));

  EXPECT_EQ(Send(), std::vector<std::u16string>{u""});
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 1u);
  ASSERT_EQ(patches[0].patch.signatures_size(), 1);
  // The chosen power of attorney reaches the posted signature.
  EXPECT_TRUE(patches[0].patch.signatures(0).has_powerofattorney());
}

// The members keep the ids the host binds to: the inherited ones first,
// each interface's own from the next level.
TEST(ReplyInterfaces, TheMembersKeepTheirDispids) {
  // For example, IAcceptanceToSend keeps the inherited LoadContentFromBase64 at 0x60020002 and
  // numbers its own PowerOfAttorneyToAttach from 0x60030000, while IReceiptsToSend has its power
  // of attorney at 0x60020000, its own first level.
  ExpectDispids({
      {&IID_IReplyToSend, u"Content", 0x60020000},
      {&IID_IReplyToSend, u"LoadContentFromFile", 0x60020001},
      {&IID_IReplyToSend, u"LoadContentFromBase64", 0x60020002},
      {&IID_IAcceptanceToSend, u"LoadContentFromBase64", 0x60020002},
      {&IID_IAcceptanceToSend, u"PowerOfAttorneyToAttach", 0x60030000},
      {&IID_ICorrectionRequestToSend, u"PowerOfAttorneyToAttach", 0x60030000},
      {&IID_IRejectionToSend, u"PowerOfAttorneyToAttach", 0x60030000},
      {&IID_IRevocationRequestToSend, u"PowerOfAttorneyToAttach", 0x60030000},
      {&IID_IRecipientTitleToSend, u"NeedReceipt", 0x60030000},
      {&IID_IRecipientTitleToSend, u"PowerOfAttorneyToAttach", 0x60030002},
      {&IID_IReceiptsToSend, u"PowerOfAttorneyToAttach", 0x60020000},
      {&IID_IAcceptanceContent, u"Type", 0x60020000},
      {&IID_ICorrectionRequestContent, u"comment", 0x60030000},
      {&IID_ICorrectionRequestContent, u"Signer", 0x60030002},
      {&IID_IFormalizedRejectionContent, u"Type", 0x60020000},
      {&IID_IFormalizedRejectionContent, u"Signer", 0x60030002},
      {&IID_IRevocationRequestContent, u"comment", 0x60030000},
      {&IID_IRevocationRequestContent, u"Signer", 0x60030002},
  });
}

}  // namespace
