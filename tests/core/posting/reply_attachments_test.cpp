// Replies whose content the service generates, posted in a message patch
// through the loopback service: the generation requests (ids, comment,
// signer block), the elements posted with the generated or loaded bytes and
// their signature, which entities of a document still need a receipt, and
// the signature of an entity downloaded from the service.

#include "core/posting/attachment/reply_attachments.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "core/api/info/authorized_context_info.h"
#include "core/content/revocation_request_content_representation.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/document_type/document_type.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/message.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/posting/attachment/signature_attachment.h"
#include "core/posting/message_patch_to_post.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "core/posting/reply_representations.h"
#include "crypto/certificate_storage.h"
#include "crypto/cms.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "posting_fixtures.h"
#include "support/cert_fixtures.h"
#include "support/message_fixtures.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/employees/employees.pb.h"
#include "zendra/api/proto/events/posting.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

namespace attachment = core::zendra::posting::attachment;
namespace events = Zendra::Api::Proto::Events;
namespace inv = Zendra::Api::Proto::Invoicing;
namespace info = core::zendra::api::info;
using core::utils::exception::Exception;
using core::utils::exception::WebException;
using core::zendra::document::Document;
using core::zendra::document::DocumentId;
using core::zendra::power_of_attorney::PowerOfAttorneyToAttach;
using posting_fixtures::kOwnBox;
using posting_fixtures::Text;
using test_support::Received;
using test_support::Reply;

// The one message id used by every document, reply and patch in these tests.
constexpr const char* kMessage = fixtures::kMessageId;
// The position served for the signed-in employee; signer blocks are expected to carry it.
constexpr char kPosition[] = "Главный бухгалтер";

// Sets an enum field from a plain int by casting to the type the field's getter returns, so tests
// can pass raw status and direction numbers.
#define SET_ENUM(message, field, value) (message).set_##field(static_cast<decltype((message).field())>(value))

// Serialized employee answered by GetMyEmployee; only the position is checked by the tests, and
// the other fields get fixed empty or false values.
std::string Employee() {
  Zendra::Api::Proto::Employees::Employee employee;
  employee.mutable_user()->set_id("user-1");
  employee.mutable_user()->set_extratext2("");
  employee.mutable_user()->set_extraflag4(false);
  auto* permissions = employee.mutable_permissions();
  permissions->set_userdepartmentid("");
  permissions->set_isadministrator(false);
  permissions->set_documentaccesslevel(Zendra::Api::Proto::UnknownDocumentAccessLevel);
  employee.set_position(kPosition);
  employee.set_canbeinvitedforchat(false);
  return employee.SerializeAsString();
}

// A power of attorney to attach, identified by the given registration number and issuer INN
// 7700000000; signer blocks are expected to show both in a FullId element.
std::shared_ptr<PowerOfAttorneyToAttach> PowerOfAttorney(const std::string& registrationNumber) {
  auto attached = std::make_shared<PowerOfAttorneyToAttach>();
  attached->SetPowerOfAttorney(std::make_shared<core::zendra::power_of_attorney::PowerOfAttorney>(
      core::zendra::power_of_attorney::POAId(registrationNumber, "7700000000")));
  return attached;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A type with one title, which every document needs.
core::zendra::document::description::FlatDocumentTypeInfo TypeInfo() {
  namespace description = core::zendra::document::description;
  // One function "default" with one version "v1" holding title index 0; the flat info then points
  // at that function and version of the made type.
  Zendra::Api::Proto::Documents::Types::DocumentTypeDescriptionV2 type;
  type.set_name("Nonformalized");
  type.add_functions()->set_name("default");
  auto* version = type.mutable_functions(0)->add_versions();
  version->set_version("v1");
  version->add_titles()->set_titleindex(0);
  auto [name, made] = description::MakeDocumentType(type);
  auto data = std::make_shared<description::FlatDocumentTypeData>();
  data->Id = {name, "default", "v1"};
  data->Type = made;
  data->Function = made->Functions.at("default");
  data->Version = data->Function->Versions.at("v1");
  return description::FlatDocumentTypeInfo(data);
}

// The document "doc" and what may answer it:
//   doc <- amend (correction request 4), title (buyer title 68),
//          invrcpt (invoice receipt 2) <- invconf (confirmation 3),
//          rcpt (receipt 27) <- rcptconf (3), conf (3)
// The answer of the type `without` names is left out (amend, title,
// invrcpt with its confirmation, or conf); rcpt and rcptconf always stay.
std::shared_ptr<events::Message> Letter(int without = -1) {
  fixtures::MessageBuilder letter;
  // The answered document itself, at minute 1. It is added whatever `without` is, so only its
  // child of type 68 can be left out.
  letter.Add(fixtures::Attachment("doc", "", 68, fixtures::Minute(1)));
  const auto add = [&](const char* id, const char* parent, int type, int minute) {
    if (type != without) letter.Add(fixtures::Attachment(id, parent, type, fixtures::Minute(minute)));
  };
  add("amend", "doc", 4, 2);
  add("title", "doc", 68, 3);
  add("invrcpt", "doc", 2, 4);
  // The confirmation of the invoice receipt is dropped with its parent when type 2 is left out, so
  // it never points at a missing entity.
  if (without != 2) letter.Add(fixtures::Attachment("invconf", "invrcpt", 3, fixtures::Minute(5)));
  // rcpt and rcptconf bypass the `without` filter, so with type 2 left out the recipient's
  // confirmation falls to rcptconf.
  letter.Add(fixtures::Attachment("rcpt", "doc", 27, fixtures::Minute(6)));
  letter.Add(fixtures::Attachment("rcptconf", "rcpt", 3, fixtures::Minute(7)));
  add("conf", "doc", 3, 8);
  return letter.Build();
}

// Receipt statuses of the document's metadata (2 is due).
struct Statuses {
  // Fields follow the order of the five-number lists in the target cases: sender receipt,
  // amendment, recipient receipt, recipient's confirmation, confirmation.
  int senderReceipt = 1;
  int amendment = 1;
  int recipientReceipt = 1;
  int recipientConfirmation = 1;
  int confirmation = 1;
};

// Role 1 for direction 2, 3 for direction 1, 2 for direction 1 through the
// own box as proxy, none for direction 0. The document holds the tree of
// `letter` unless it is empty.
std::shared_ptr<Document> MakeDocument(int direction, const Statuses& statuses,
                                       const std::shared_ptr<events::Message>& letter, bool proxy = false,
                                       bool isTest = false) {
  // The record is always for entity "doc" of kMessage, with the sender box as counteragent.
  Zendra::Api::Proto::Documents::Document record;
  record.set_messageid(kMessage);
  record.set_entityid("doc");
  record.set_counteragentboxid(fixtures::kSenderBox);
  record.set_istest(isTest);
  SET_ENUM(record, documentdirection, direction);
  // With the proxy flag the own box is the proxy, which gives role 2.
  if (proxy) record.set_proxyboxid(kOwnBox);
  SET_ENUM(*record.mutable_senderreceiptmetadata(), receiptstatus, statuses.senderReceipt);
  SET_ENUM(*record.mutable_amendmentrequestmetadata(), receiptstatus, statuses.amendment);
  SET_ENUM(*record.mutable_recipientreceiptmetadata(), receiptstatus, statuses.recipientReceipt);
  // The recipient's confirmation status sits inside the recipient receipt metadata.
  SET_ENUM(*record.mutable_recipientreceiptmetadata()->mutable_confirmationmetadata(), receiptstatus,
           statuses.recipientConfirmation);
  SET_ENUM(*record.mutable_confirmationmetadata(), receiptstatus, statuses.confirmation);
  auto own = posting_fixtures::MakeBox();
  std::shared_ptr<core::zendra::message::EntitiesTree> tree;
  // Without a letter the tree stays null, so CreateReceipts has to read the message from the
  // service.
  if (letter) tree = core::zendra::message::Message(own, letter).FindTree("doc");
  // The own box fills every box slot; the proxy slot is set only with the proxy flag.
  return std::make_shared<Document>(core::zendra::document::DocumentAdapter(record), TypeInfo(), own, nullptr, own,
                                    proxy ? own : nullptr, tree);
}

class ReplyAttachmentsTest : public ::testing::Test {
 protected:
  ReplyAttachmentsTest() {
    // Installed before any context is built, so Context() can find the certificate by thumbprint.
    ztest::Install(issued, ztest::StoreLocation::User);
    service.Script("GET", "/GetMyEmployee", Reply::With(200, Employee()));
    // Patch posts always succeed here; each test checks the bodies that were posted.
    service.Script("POST", "/V3/PostMessagePatch", Reply::With(200));
    // Each generator answers with its path and the number of the call, so
    // the posted bytes tell which call made them.
    for (const char* path : {"/V2/GenerateReceiptXml", "/V2/GenerateSignatureRejectionXml",
                             "/V2/GenerateInvoiceCorrectionRequestXml", "/V2/GenerateRevocationRequestXml"})
      service.Handle("POST", path, [path](const Received&, std::size_t call) {
        // The call number counts calls to this path from 1, so the first receipt generation
        // answers "<generated /V2/GenerateReceiptXml 1/>".
        return Reply::With(200, "<generated " + std::string(path) + " " + std::to_string(call) + "/>");
      });
  }

  // Signed in by the installed certificate, or by login.
  std::shared_ptr<core::zendra::api::BoxContext> Context(bool withCertificate = true) {
    // Each call builds a new client and context against the loopback service.
    auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
        std::make_shared<core::utils::http_transport::HttpSettings>());
    client->SetBaseUrl(service.url());
    const info::UnauthorizedContextInfo none;
    // With the certificate the context signs with the installed key; with login credentials it
    // holds no certificate, so only test replies can be signed.
    auto authorized = withCertificate
                          ? info::AuthorizedContextInfo(none, "token",
                                                        core::utils::crypto::FindPersonalCertificate(issued.thumbprint))
                          : info::AuthorizedContextInfo(none, "token", info::Credentials{"login", "password"});
    return std::make_shared<core::zendra::api::BoxContext>(std::make_shared<core::zendra::api::Api>(client), authorized,
                                                           posting_fixtures::MakeBox(),
                                                           info::BoxContextInfo::kEmployeeFromService);
  }

  // Posts the attachments in one patch of kMessage and returns what went.
  events::MessagePatchToPost Post(const std::shared_ptr<core::zendra::api::BoxContext>& context,
                                  std::list<std::shared_ptr<attachment::PatchAttachment>> attachments) {
    // A patch of kMessage holding the given attachments, posted through the library's posting
    // call.
    auto patch = std::make_shared<core::zendra::posting::MessagePatchToPost>(kMessage);
    patch->Attachments = std::move(attachments);
    core::zendra::posting::PostMessagePatch(context, patch);
    events::MessagePatchToPost posted;
    // Every post so far is kept; the last one is the patch just posted.
    const auto sent = service.requests("/V3/PostMessagePatch");
    if (sent.empty()) {
      ADD_FAILURE() << "nothing posted";
      return posted;
    }
    EXPECT_TRUE(posted.ParseFromString(sent.back().body));
    return posted;
  }

  // Read from the store's certificate object, so the thumbprint has the form the signer block is
  // written with.
  std::string Thumbprint() const {
    return core::utils::crypto::FindPersonalCertificate(issued.thumbprint)->GetThumbprint();
  }

  // Checks the detached signature against the posted content bytes.
  static bool Verifies(const events::SignedContent& signedContent) {
    return core::utils::crypto::VerifyDetachedSignature(Bytes(signedContent.signature()),
                                                        Bytes(signedContent.content()));
  }

  // Copies the string's bytes one for one.
  static std::vector<std::byte> Bytes(const std::string& text) {
    return std::vector<std::byte>(reinterpret_cast<const std::byte*>(text.data()),
                                  reinterpret_cast<const std::byte*>(text.data()) + text.size());
  }

  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  ztest::IssuedCertificate issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Recipient"}}));
  test_support::TestService service;
};

TEST_F(ReplyAttachmentsTest, AReceiptIsGeneratedWithItsSignerThenPostedSignedAndKept) {
  const auto context = Context();
  // The last argument false marks a real reply, not a test one.
  const auto receipt = std::make_shared<attachment::ReceiptAttachment>(context, DocumentId(kMessage, "doc"), false);
  // The power of attorney set here must reach both the signer block and the posted signed content.
  receipt->SetPowerOfAttorneyToAttach(PowerOfAttorney("reg-1"));
  const auto posted = Post(context, {receipt});

  const auto generation = service.requests("/V2/GenerateReceiptXml");
  ASSERT_EQ(generation.size(), 1u);
  // The box id travels in the query; message and attachment ids go in the body.
  EXPECT_EQ(generation[0].target, std::string("/V2/GenerateReceiptXml?boxId=") + kOwnBox);
  inv::ReceiptGenerationRequestV2 request;
  ASSERT_TRUE(request.ParseFromString(generation[0].body));
  EXPECT_EQ(request.messageid(), kMessage);
  EXPECT_EQ(request.attachmentid(), "doc");
  const std::string& signer = request.signerxml();
  // With a certificate session the signer block names the certificate by thumbprint and takes the
  // position from the certificate source.
  EXPECT_TRUE(Contains(signer, "<Certificate CertificateThumbprint=\"" + Thumbprint() + "\" />")) << signer;
  EXPECT_TRUE(Contains(signer, std::string("<Position PositionSource=\"Certificate\">") + kPosition + "</Position>"))
      << signer;
  EXPECT_TRUE(Contains(signer, "<FullId RegistrationNumber=\"reg-1\" IssuerInn=\"7700000000\" />")) << signer;

  ASSERT_EQ(posted.receipts_size(), 1);
  EXPECT_EQ(posted.receipts(0).parententityid(), "doc");
  const auto& signedContent = posted.receipts(0).signedcontent();
  // The content is exactly the generator's first answer, so it was posted unchanged.
  EXPECT_EQ(signedContent.content(), "<generated /V2/GenerateReceiptXml 1/>");
  EXPECT_TRUE(Verifies(signedContent));
  EXPECT_EQ(signedContent.powerofattorney().fullid().registrationnumber(), "reg-1");
  // Passes when the flag is absent or false.
  EXPECT_FALSE(signedContent.has_signwithtestsignature() && signedContent.signwithtestsignature());

  // The generated bytes are kept: posting again asks for nothing.
  EXPECT_EQ(Text(receipt->GetContentBytes()), "<generated /V2/GenerateReceiptXml 1/>");
  // Posting the same object again reuses its kept bytes: the generator count stays at one and the
  // content is identical.
  const auto again = Post(context, {receipt});
  EXPECT_EQ(service.sent("/V2/GenerateReceiptXml"), 1u);
  EXPECT_EQ(again.receipts(0).signedcontent().content(), signedContent.content());
}

TEST_F(ReplyAttachmentsTest, UnderALoginSessionTheFixedPersonSignsATestReplyAndAnyOtherFails) {
  // A login session: no certificate is there to sign with.
  const auto context = Context(false);
  // The last argument true marks this receipt as a test reply.
  const auto test = std::make_shared<attachment::ReceiptAttachment>(context, DocumentId(kMessage, "doc"), true);
  const auto posted = Post(context, {test});
  inv::ReceiptGenerationRequestV2 request;
  ASSERT_TRUE(request.ParseFromString(service.requests("/V2/GenerateReceiptXml").at(0).body));
  // The test reply's signer block names a fixed person with a manual position source and says
  // nothing about a certificate.
  EXPECT_TRUE(
      Contains(request.signerxml(), "<Fio LastName=\"Зендра\" FirstName=\"Сертификат\" MiddleName=\"Тестовый\" />"))
      << request.signerxml();
  EXPECT_TRUE(Contains(request.signerxml(), std::string("<Position PositionSource=\"Manual\">") + kPosition))
      << request.signerxml();
  EXPECT_FALSE(Contains(request.signerxml(), "Certificate"));
  ASSERT_EQ(posted.receipts_size(), 1);
  // A test reply asks the service to sign, so the patch has the test flag and no signature of its
  // own.
  EXPECT_TRUE(posted.receipts(0).signedcontent().signwithtestsignature());
  EXPECT_FALSE(posted.receipts(0).signedcontent().has_signature());

  // The same kind of reply, not marked as test, fails on the missing certificate as soon as it is
  // written into a patch.
  attachment::ReceiptAttachment real(context, DocumentId(kMessage, "doc"), false);
  events::MessagePatchToPost patch;
  try {
    real.ToProto(&patch);
    FAIL() << "signed";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "E_ZENDRA_CLIENT_CERT_EMPTY");
  }
}

TEST_F(ReplyAttachmentsTest, ReceiptsSharingARepresentationEachNameTheirOwnPowerOfAttorney) {
  const auto context = Context();
  Statuses statuses;
  // For a recipient document these two due statuses make "doc" and "conf" the targets, in that
  // order.
  statuses.recipientReceipt = 2;
  statuses.confirmation = 2;
  const auto document = MakeDocument(1, statuses, Letter());
  // One representation, with the context's technological signer, handed to CreateReceipts for all
  // receipts.
  auto shared = std::make_shared<core::zendra::content::representation::ReceiptContentRepresentation>(
      std::make_unique<core::zendra::content::representation::TechnologicalSigner>(*context));
  // One receipt per due entity of the document's tree, each given the shared representation.
  auto receipts = attachment::CreateReceipts(*document, context, shared, core::zendra::api::BoxOperations(context));
  ASSERT_EQ(receipts.size(), 2u);
  receipts.front()->SetPowerOfAttorneyToAttach(PowerOfAttorney("reg-1"));
  receipts.back()->SetPowerOfAttorneyToAttach(PowerOfAttorney("reg-2"));
  // Every receipt holds the very object passed in, not a copy.
  for (const auto& receipt : receipts) EXPECT_EQ(receipt->GetRepresentation(), shared);

  const auto collection =
      std::make_shared<attachment::ReceiptCollectionAttachment>(document->GetDocumentId(), receipts);
  EXPECT_EQ(collection->GetDocumentId(), DocumentId(kMessage, "doc"));
  // The collection answers with its first receipt's power of attorney.
  EXPECT_EQ(collection->GetPowerOfAttorneyToAttach(), receipts.front()->GetPowerOfAttorneyToAttach());
  const auto posted = Post(context, {collection});

  const auto generation = service.requests("/V2/GenerateReceiptXml");
  // Each receipt still generates its own content, in receipt order: doc first, then conf.
  ASSERT_EQ(generation.size(), 2u);
  const std::vector<std::string> entities{"doc", "conf"};
  const std::vector<std::string> numbers{"reg-1", "reg-2"};
  ASSERT_EQ(posted.receipts_size(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    inv::ReceiptGenerationRequestV2 request;
    ASSERT_TRUE(request.ParseFromString(generation[i].body));
    EXPECT_EQ(request.attachmentid(), entities[i]);
    EXPECT_TRUE(Contains(request.signerxml(), "RegistrationNumber=\"" + numbers[i] + "\"")) << request.signerxml();
    // Sharing a representation does not carry one receipt's power of attorney into the other's
    // signer block.
    EXPECT_FALSE(Contains(request.signerxml(), "RegistrationNumber=\"" + numbers[1 - i] + "\""));
    EXPECT_EQ(posted.receipts(i).parententityid(), entities[i]);
    EXPECT_EQ(posted.receipts(i).signedcontent().powerofattorney().fullid().registrationnumber(), numbers[i]);
    EXPECT_TRUE(Verifies(posted.receipts(i).signedcontent()));
  }
  // The collection writes nothing of its own.
  auto rest = posted;
  // Clearing the receipts and the patch's own ids must leave nothing, so the collection adds no
  // element beyond its receipts.
  rest.clear_receipts();
  rest.clear_boxid();
  rest.clear_messageid();
  EXPECT_EQ(rest.ByteSizeLong(), 0u);

  // One power of attorney given to the collection reaches every receipt.
  const auto chosen = PowerOfAttorney("reg-3");
  // Setting it on the collection passes the same object to each receipt.
  collection->SetPowerOfAttorneyToAttach(chosen);
  for (const auto& receipt : receipts) EXPECT_EQ(receipt->GetPowerOfAttorneyToAttach(), chosen);
}

TEST_F(ReplyAttachmentsTest, AnEmptyCollectionKeepsItsDocumentWritesNothingAndHasAnEmptyPowerOfAttorney) {
  // A collection with no receipts, for document doc.
  attachment::ReceiptCollectionAttachment empty(DocumentId(kMessage, "doc"), {});
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.GetDocumentId(), DocumentId(kMessage, "doc"));
  const auto first = empty.GetPowerOfAttorneyToAttach();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->IsEmpty());
  // Each call returns a new empty power of attorney, so two calls give different objects.
  EXPECT_NE(first, empty.GetPowerOfAttorneyToAttach());
  empty.SetPowerOfAttorneyToAttach(PowerOfAttorney("reg-1"));
  // Setting one is ignored while there are no receipts to hold it.
  EXPECT_TRUE(empty.GetPowerOfAttorneyToAttach()->IsEmpty());
  events::MessagePatchToPost patch;
  empty.ToProto(&patch);
  // Nothing at all is written, not even ids.
  EXPECT_EQ(patch.ByteSizeLong(), 0u);
}

TEST_F(ReplyAttachmentsTest, ReceiptTargetsFollowTheRoleAndWhatTheMetadataSaysIsDue) {
  struct Case {
    const char* name;
    int direction;
    bool proxy;
    Statuses statuses;
    int without;  // an attachment type the message lacks
    std::vector<std::string> targets;
  };
  // Every status at 2, so everything the role allows is due.
  const Statuses all{2, 2, 2, 2, 2};
  // Sender cases: a due amendment answers "amend", a due sender receipt answers the buyer title
  // "title", a due confirmation answers "conf", and statuses 3 and 4 answer nothing. Recipient
  // cases: a due recipient's confirmation answers "invconf", or "rcptconf" when the invoice
  // receipt is absent; a due recipient receipt answers "doc" itself; sender statuses are ignored.
  // Proxy and no role answer nothing.
  const std::vector<Case> cases{
      {"sender, nothing due", 2, false, {1, 1, 1, 1, 1}, -1, {}},
      {"sender, correction request due", 2, false, {1, 2, 1, 1, 1}, -1, {"amend"}},
      {"sender, sender receipt due", 2, false, {2, 1, 1, 1, 1}, -1, {"title"}},
      {"sender, sender receipt waiting", 2, false, {3, 1, 1, 1, 1}, -1, {}},
      {"sender, sender receipt finished", 2, false, {4, 1, 1, 1, 1}, -1, {}},
      {"sender, everything due", 2, false, all, -1, {"amend", "title", "conf"}},
      {"sender, no title to answer", 2, false, {2, 1, 1, 1, 1}, 68, {}},
      {"sender, no correction request", 2, false, all, 4, {"title", "conf"}},
      {"recipient, recipient's confirmation due", 1, false, {1, 1, 1, 2, 1}, -1, {"invconf"}},
      {"recipient, confirmation of a plain receipt", 1, false, {1, 1, 1, 2, 1}, 2, {"rcptconf"}},
      {"recipient, recipient receipt due", 1, false, {1, 1, 2, 1, 1}, -1, {"doc"}},
      {"recipient, everything due", 1, false, all, -1, {"invconf", "doc", "conf"}},
      {"recipient, sender's metadata is not ours", 1, false, {2, 2, 1, 1, 1}, -1, {}},
      {"recipient, no confirmation entity", 1, false, {1, 1, 1, 1, 2}, 3, {}},
      {"proxy, everything due", 1, true, all, -1, {}},
      {"no role, everything due", 0, false, all, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Letter(c.without) leaves out the entity of that type, so a due status with no matching
    // entity yields no target.
    const auto document = MakeDocument(c.direction, c.statuses, Letter(c.without), c.proxy);
    std::vector<std::string> found;
    for (const auto& entity : attachment::FindReceiptTargets(document->GetMessage(), *document))
      found.push_back(entity->GetEntityId());
    EXPECT_EQ(found, c.targets);
  }
  // With no message there is no tree to search, even when everything is due.
  EXPECT_TRUE(attachment::FindReceiptTargets(nullptr, *MakeDocument(1, all, Letter())).empty());
}

TEST_F(ReplyAttachmentsTest, ReceiptsAreMadeForTheDueEntitiesOfTheDocumentsMessage) {
  const auto context = Context();
  const core::zendra::api::BoxOperations operations(context);
  Statuses statuses;
  // With these two statuses a recipient document owes "invconf" and "doc".
  statuses.recipientConfirmation = 2;
  statuses.recipientReceipt = 2;

  // A document that owes nothing asks nothing.
  EXPECT_TRUE(attachment::CreateReceipts(*MakeDocument(1, {}, nullptr), context, nullptr, operations).empty());
  EXPECT_EQ(service.request_count(), 0u);

  // The message is read once and kept on the document; each receipt has its
  // own representation and the document's test flag.
  service.Script("GET", "/V5/GetMessage", Reply::With(200, Letter()->SerializeAsString()));
  // A test document with no tree, so the message must be read from the service.
  const auto document = MakeDocument(1, statuses, nullptr, false, true);
  const auto receipts = attachment::CreateReceipts(*document, context, nullptr, operations);
  ASSERT_EQ(receipts.size(), 2u);
  EXPECT_EQ(receipts.front()->GetDocumentId(), DocumentId(kMessage, "invconf"));
  EXPECT_EQ(receipts.back()->GetDocumentId(), DocumentId(kMessage, "doc"));
  // Created without a shared representation, each receipt gets its own object, and its own power
  // of attorney as well.
  EXPECT_NE(receipts.front()->GetRepresentation(), receipts.back()->GetRepresentation());
  EXPECT_NE(receipts.front()->GetPowerOfAttorneyToAttach(), receipts.back()->GetPowerOfAttorneyToAttach());
  for (const auto& receipt : receipts) {
    EXPECT_TRUE(receipt->IsTest());
    // Content is generated only when a receipt is written into a patch.
    EXPECT_TRUE(receipt->GetContentBytes().empty());
  }
  // The message read is stored on the document.
  EXPECT_TRUE(document->GetMessage());
  // Called again, it reuses the stored message, so GetMessage stays at one request.
  attachment::CreateReceipts(*document, context, nullptr, operations);
  EXPECT_EQ(service.sent("/V5/GetMessage"), 1u);
}

TEST_F(ReplyAttachmentsTest, RefusalsAndRequestsSendTheirCommentAsTheirKindWants) {
  const auto context = Context();
  struct Case {
    const char* name;
    std::function<std::shared_ptr<attachment::PatchAttachment>(const std::string& comment)> make;
    std::string comment;
    const char* target;
    std::function<void(const std::string& body)> checkRequest;
    std::function<const events::SignedContent*(const events::MessagePatchToPost&)> element;
  };
  // Every generator gets the box id in its query.
  const std::string ids = std::string("?boxId=") + kOwnBox;
  // Builds a checker for one generation body: it parses into its own copy of `request`, hence
  // mutable, and checks that the comment field is present or absent as expected. Rejection and
  // correction bodies also carry the ids and a signer block; the revocation body is checked to
  // carry no signer.
  const auto commented = [](bool present, const std::string& comment, auto request) {
    return [present, comment, request](const std::string& body) mutable {
      ASSERT_TRUE(request.ParseFromString(body));
      EXPECT_EQ(request.has_comment(), present);
      EXPECT_EQ(request.comment(), comment);
      if constexpr (!std::is_same_v<decltype(request), inv::RevocationRequestInfo>) {
        EXPECT_EQ(request.messageid(), kMessage);
        EXPECT_EQ(request.attachmentid(), "doc");
        EXPECT_TRUE(Contains(request.signerxml(), "PositionSource=\"Certificate\""));
        EXPECT_TRUE(Contains(request.signerxml(), "RegistrationNumber=\"reg-1\""));
      } else {
        // A signer the host left empty is not sent.
        EXPECT_FALSE(request.has_signer());
      }
    };
  };
  // Each maker sets the comment through the reply's representation and attaches the reg-1 power of
  // attorney.
  const auto rejection = [&](const std::string& comment) {
    auto made = std::make_shared<attachment::SignatureRejectionAttachment>(context, DocumentId(kMessage, "doc"), false);
    made->GetRepresentation()->SetComment(comment);
    made->SetPowerOfAttorneyToAttach(PowerOfAttorney("reg-1"));
    return made;
  };
  const auto correction = [&](const std::string& comment) {
    auto made = std::make_shared<attachment::CorrectionRequestAttachment>(context, DocumentId(kMessage, "doc"), false);
    made->GetRepresentation()->SetComment(comment);
    made->SetPowerOfAttorneyToAttach(PowerOfAttorney("reg-1"));
    return made;
  };
  const auto revocation = [&](const std::string& comment) {
    auto made = std::make_shared<attachment::RevocationRequestAttachment>(context, DocumentId(kMessage, "doc"), false);
    // The revocation representation exposes the comment as a field, not a setter.
    made->GetRepresentation()->Comment = comment;
    made->SetPowerOfAttorneyToAttach(PowerOfAttorney("reg-1"));
    return made;
  };
  // Rejections and correction requests send the comment field even when it is empty; a revocation
  // request sends it only when it is non-empty.
  const std::vector<Case> cases{
      {"rejection, no comment", rejection, "", "/V2/GenerateSignatureRejectionXml",
       commented(true, "", inv::SignatureRejectionGenerationRequestV2()),
       [](const auto& p) { return &p.xmlsignaturerejections(0).signedcontent(); }},
      {"rejection, comment", rejection, "Не то", "/V2/GenerateSignatureRejectionXml",
       commented(true, "Не то", inv::SignatureRejectionGenerationRequestV2()),
       [](const auto& p) { return &p.xmlsignaturerejections(0).signedcontent(); }},
      {"correction request, no comment", correction, "", "/V2/GenerateInvoiceCorrectionRequestXml",
       commented(true, "", inv::InvoiceCorrectionRequestGenerationRequestV2()),
       [](const auto& p) { return &p.correctionrequests(0).signedcontent(); }},
      {"correction request, comment", correction, "Исправьте", "/V2/GenerateInvoiceCorrectionRequestXml",
       commented(true, "Исправьте", inv::InvoiceCorrectionRequestGenerationRequestV2()),
       [](const auto& p) { return &p.correctionrequests(0).signedcontent(); }},
      {"revocation request, no comment", revocation, "", "/V2/GenerateRevocationRequestXml",
       commented(false, "", inv::RevocationRequestInfo()),
       [](const auto& p) { return &p.revocationrequests(0).signedcontent(); }},
      {"revocation request, comment", revocation, "Отзываем", "/V2/GenerateRevocationRequestXml",
       commented(true, "Отзываем", inv::RevocationRequestInfo()),
       [](const auto& p) { return &p.revocationrequests(0).signedcontent(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls to this generator before this case; its answer for this case carries number before +
    // 1.
    const auto before = service.sent(c.target);
    const auto posted = Post(context, {c.make(c.comment)});
    const auto generation = service.requests(c.target);
    ASSERT_EQ(generation.size(), before + 1);
    // The revocation generator also takes the message and attachment ids in the query, where the
    // other generators take them in the body.
    const std::string expectedTarget =
        std::string(c.target) + ids +
        (Contains(c.target, "Revocation") ? std::string("&messageId=") + kMessage + "&attachmentId=doc" : "");
    EXPECT_EQ(generation.back().target, expectedTarget);
    c.checkRequest(generation.back().body);
    // Picks the first element of the kind this case posts.
    const auto* signedContent = c.element(posted);
    EXPECT_EQ(signedContent->content(),
              "<generated " + std::string(c.target) + " " + std::to_string(before + 1) + "/>");
    EXPECT_TRUE(Verifies(*signedContent));
    EXPECT_EQ(signedContent->powerofattorney().fullid().registrationnumber(), "reg-1");
  }
}

TEST_F(ReplyAttachmentsTest, LoadedContentIsPostedUnchangedAndEmptyLoadedContentFails) {
  const auto context = Context();
  struct Kind {
    const char* name;
    // The reply with `loaded` loaded by the host: its representation reset.
    std::function<std::shared_ptr<attachment::PatchAttachment>(const std::string& loaded)> make;
    // Counts the elements of this kind in a patch.
    std::function<int(const events::MessagePatchToPost&)> count;
  };
  const DocumentId doc(kMessage, "doc");
  // Loading sets the host's bytes and then resets the representation, so posting needs no
  // generation.
  const auto load = [](auto reply, const std::string& loaded) -> std::shared_ptr<attachment::PatchAttachment> {
    reply->SetContent(Bytes(loaded));
    reply->Reset();
    return reply;
  };
  const std::vector<Kind> kinds{
      {"receipt",
       [&](const std::string& loaded) {
         return load(std::make_shared<attachment::ReceiptAttachment>(context, doc, false), loaded);
       },
       [](const auto& p) { return p.receipts_size(); }},
      {"rejection",
       [&](const std::string& loaded) {
         return load(std::make_shared<attachment::SignatureRejectionAttachment>(context, doc, false), loaded);
       },
       [](const auto& p) { return p.xmlsignaturerejections_size(); }},
      {"correction request",
       [&](const std::string& loaded) {
         return load(std::make_shared<attachment::CorrectionRequestAttachment>(context, doc, false), loaded);
       },
       [](const auto& p) { return p.correctionrequests_size(); }},
      {"revocation request",
       [&](const std::string& loaded) {
         return load(std::make_shared<attachment::RevocationRequestAttachment>(context, doc, false), loaded);
       },
       [](const auto& p) { return p.revocationrequests_size(); }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // Loaded bytes are posted as one element of the reply's kind.
    ASSERT_EQ(kind.count(Post(context, {kind.make("<host's own/>")})), 1);

    events::MessagePatchToPost patch;
    try {
      // Empty loaded content fails while writing the patch with error id 665, and no element of
      // that kind is added.
      kind.make("")->ToProto(&patch);
      ADD_FAILURE() << "posted";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "E_EMPTY_CONTENT");
      EXPECT_EQ(e.GetId(), 665);
    }
    EXPECT_EQ(kind.count(patch), 0);
  }
  // Loaded replies never call a generator.
  for (const char* path : {"/V2/GenerateReceiptXml", "/V2/GenerateSignatureRejectionXml",
                           "/V2/GenerateInvoiceCorrectionRequestXml", "/V2/GenerateRevocationRequestXml"})
    EXPECT_EQ(service.sent(path), 0u) << path;
  for (const auto& request : service.requests("/V3/PostMessagePatch")) {
    events::MessagePatchToPost posted;
    ASSERT_TRUE(posted.ParseFromString(request.body));
    // Each posted patch holds one reply, so all but one of these entries are null and skipped.
    for (const auto* signedContent :
         {posted.receipts_size() ? &posted.receipts(0).signedcontent() : nullptr,
          posted.xmlsignaturerejections_size() ? &posted.xmlsignaturerejections(0).signedcontent() : nullptr,
          posted.correctionrequests_size() ? &posted.correctionrequests(0).signedcontent() : nullptr,
          posted.revocationrequests_size() ? &posted.revocationrequests(0).signedcontent() : nullptr}) {
      if (!signedContent) continue;
      // The host's bytes are posted unchanged and the signature covers them.
      EXPECT_EQ(signedContent->content(), "<host's own/>");
      EXPECT_TRUE(Verifies(*signedContent));
    }
  }
}

TEST_F(ReplyAttachmentsTest, AFailedGenerationPropagatesAndLeavesTheReplyWithoutContent) {
  const auto context = Context();
  // The generator answers 500 to every call in this test.
  service.Script("POST", "/V2/GenerateReceiptXml", Reply::With(500, "down"));
  attachment::ReceiptAttachment receipt(context, DocumentId(kMessage, "doc"), false);
  events::MessagePatchToPost patch;
  try {
    receipt.ToProto(&patch);
    FAIL() << "generated";
  } catch (const WebException& e) {
    // The HTTP status reaches the caller in the exception.
    EXPECT_EQ(e.status, 500);
  }
  // A failed generation leaves no content on the reply.
  EXPECT_TRUE(receipt.GetContentBytes().empty());
  // One request only: the failed generation is not repeated.
  EXPECT_EQ(service.sent("/V2/GenerateReceiptXml"), 1u);
}

// An empty body from the generator is no reply: nothing is signed, kept
// or posted.
TEST_F(ReplyAttachmentsTest, AnEmptyGeneratedReplyFailsAndNothingIsPosted) {
  const auto context = Context();
  const char* const generators[] = {"/V2/GenerateReceiptXml", "/V2/GenerateSignatureRejectionXml",
                                    "/V2/GenerateInvoiceCorrectionRequestXml", "/V2/GenerateRevocationRequestXml"};
  // Every generator answers 200 with an empty body.
  for (const char* path : generators) service.Script("POST", path, Reply::With(200, ""));
  const DocumentId doc(kMessage, "doc");
  const std::vector<std::shared_ptr<attachment::SignableAttachment>> replies{
      std::make_shared<attachment::ReceiptAttachment>(context, doc, false),
      std::make_shared<attachment::SignatureRejectionAttachment>(context, doc, false),
      std::make_shared<attachment::CorrectionRequestAttachment>(context, doc, false),
      std::make_shared<attachment::RevocationRequestAttachment>(context, doc, false),
  };
  for (std::size_t i = 0; i < replies.size(); ++i) {
    SCOPED_TRACE(generators[i]);
    auto patch = std::make_shared<core::zendra::posting::MessagePatchToPost>(kMessage);
    // The replies are held as signable attachments; the patch needs them as patch attachments.
    patch->Attachments.push_back(std::dynamic_pointer_cast<attachment::PatchAttachment>(replies[i]));
    try {
      core::zendra::posting::PostMessagePatch(context, patch);
      ADD_FAILURE() << "posted";
    } catch (const Exception& e) {
      // An empty generated body fails with the same id 665 as empty loaded content.
      EXPECT_EQ(e.GetId(), 665);
      EXPECT_EQ(e.Message(), u"Контент не может быть пустым");
    }
    // Each generator was asked once, and its empty answer was not kept.
    EXPECT_EQ(service.sent(generators[i]), 1u);
    EXPECT_TRUE(replies[i]->GetContentBytes().empty());
  }
  // Every failure came before posting, so no patch request was sent.
  EXPECT_EQ(service.sent("/V3/PostMessagePatch"), 0u);
}

TEST_F(ReplyAttachmentsTest, AnEntitySignatureSignsTheDownloadedEntityOnce) {
  const auto context = Context();
  // Every content download answers with the same bytes.
  service.Script("GET", "/V4/GetEntityContent", Reply::With(200, "<the document/>"));
  const auto signature = std::make_shared<attachment::SignatureAttachment>(context, DocumentId(kMessage, "doc"), false);

  // Asking for the bytes stores nothing.
  std::vector<std::byte> generated;
  // GenerateContent downloads the entity and writes the bytes only into the given vector.
  signature->GenerateContent(generated);
  EXPECT_EQ(Text(generated), "<the document/>");
  EXPECT_TRUE(signature->GetContentBytes().empty());

  // Posting downloads the entity again, since nothing was kept, and then signs it.
  const auto posted = Post(context, {signature});
  const auto download = service.requests("/V4/GetEntityContent");
  ASSERT_EQ(download.size(), 2u);
  // The download names the box, message and entity in the query.
  EXPECT_EQ(download.back().target,
            std::string("/V4/GetEntityContent?boxId=") + kOwnBox + "&messageId=" + kMessage + "&entityId=doc");
  ASSERT_EQ(posted.signatures_size(), 1);
  const auto& element = posted.signatures(0);
  EXPECT_EQ(element.parententityid(), "doc");
  // The signature is detached and covers the downloaded bytes.
  EXPECT_TRUE(core::utils::crypto::VerifyDetachedSignature(Bytes(element.signature()), Bytes("<the document/>")));
  EXPECT_FALSE(element.has_patchedcontentid());
  // An entity signature carries no patched content id and no power of attorney.
  EXPECT_FALSE(element.has_powerofattorney());

  // A second post uses the bytes kept by the first, so no new download is made.
  Post(context, {signature});
  EXPECT_EQ(service.sent("/V4/GetEntityContent"), 2u);
  EXPECT_EQ(Text(signature->GetContentBytes()), "<the document/>");
}

}  // namespace
