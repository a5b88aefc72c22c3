/*
 * Tests DocumentAdapter, which flattens a document record, a message tree entity or a docflow
 * reply into one set of public fields. It also tests the status model and resolution factories the
 * adapter relies on. Each source message is built field by field with SET_ENUM and the fixtures,
 * then the adapter's members are compared with expected values. Record makes a minimal record
 * whose direction decides whether the counteragent box fills FromBoxId or ToBoxId, and Reply makes
 * a minimal docflow reply. Later tests cover severity parsing, sharing of alike statuses,
 * resolution and external statuses, and a certificate verification result.
 */
#include "core/domain/document/document_adapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/content/custom_data.h"
#include "core/domain/certificate/verification_result.h"
#include "core/domain/document/document_general_status.h"
#include "core/domain/document/metadata/receipt_metadata.h"
#include "core/domain/document/resolution_status.h"
#include "core/domain/message/message.h"
#include "core/domain/status_model/docflow_status_model.h"
#include "core/domain/status_model/external_status.h"
#include "core/domain/status_model/power_of_attorney_status.h"
#include "foundation/core/utils/exception/exception.h"
#include "support/message_fixtures.h"
#include "zendra/api/proto/certificates/certificates.pb.h"
#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"

using core::zendra::document::DocumentAdapter;
namespace proto = Zendra::Api::Proto;

// Sets an enumerated field from a plain number, as the service sends it.
#define SET_ENUM(message, field, value) (message).set_##field(static_cast<decltype((message).field())>(value))

namespace {

// A valid dashed GUID, used as the counteragent box here and as the packet id in Reply.
constexpr char kBox[] = "cccccccc-cccc-cccc-cccc-cccccccccccc";

// The primary severity must be a known name such as "Success", because an unknown name makes the
// constructor throw.
proto::Documents::Document Record(int direction) {
  proto::Documents::Document document;
  document.set_messageid("m");
  document.set_entityid("e");
  document.set_typenamedid("UniversalTransferDocument");
  document.set_documentfunction("СЧФДОП");
  document.set_version("utd970_05_03_01");
  document.set_counteragentboxid(kBox);
  SET_ENUM(document, documentdirection, direction);
  document.mutable_docflowstatus()->mutable_primarystatus()->set_severity("Success");
  document.mutable_docflowstatus()->mutable_primarystatus()->set_text("Done");
  return document;
}

TEST(DocumentAdapter, FromADocumentRecord) {
  proto::Documents::Document document = Record(1);
  // Given as 32 upper-case hex digits without dashes, it comes back as lower-case dashed GUID
  // text.
  document.set_packetid("DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD");
  document.set_timestampticks(fixtures::Minute(0));
  auto* initial = document.add_initialdocumentids();
  initial->set_messageid("im");
  initial->set_entityid("ie");
  auto* item = document.add_customdata();
  item->set_key("k");
  auto* meta = document.add_metadata();
  meta->set_key("DocumentNumber");
  meta->set_value("7");
  // Receipt status 2 with a time makes NeedsReceipt true.
  SET_ENUM(*document.mutable_confirmationmetadata(), receiptstatus, 2);
  document.mutable_confirmationmetadata()->set_datetimeticks(fixtures::Minute(60));
  // Flags 6 read as revised and corrected but not requested; flags 1 in the reply test read as
  // requested.
  document.mutable_amendmentrequestmetadata()->set_amendmentflags(6);
  SET_ENUM(*document.mutable_amendmentrequestmetadata(), receiptstatus, 3);
  // OuterDocflowName comes from this info's extratext1 ("fns"), not from the status's extratext1.
  // Both the friendly name and the system name take systemname.
  auto* outer = document.add_lastouterdocflows()->mutable_outerdocflowinfo();
  outer->set_extratext1("fns");
  outer->set_systemname("Tax service");
  outer->mutable_status()->set_extratext1("unshown");
  outer->mutable_status()->set_name("Accepted");
  SET_ENUM(*outer->mutable_status(), type, 2);
  outer->mutable_status()->set_description("All good");
  auto* detail = outer->mutable_status()->add_details();
  detail->set_code("c");
  detail->set_text("t");
  SET_ENUM(document, lockmode, 1);
  document.mutable_origin()->set_extratext2("x");
  // MessageType becomes 2, yet IsDraft stays false for a record, whereas message type 2 in a reply
  // makes it a draft.
  SET_ENUM(*document.mutable_origin(), messagetype, 2);

  DocumentAdapter adapter(document);
  // Direction 1 puts the counteragent box in FromBoxId and leaves ToBoxId unset.
  ASSERT_TRUE(adapter.FromBoxId.has_value());
  EXPECT_EQ(adapter.FromBoxId->Text(), kBox);
  EXPECT_FALSE(adapter.ToBoxId.has_value());
  EXPECT_TRUE(adapter.ProxyBoxId.IsEmpty());
  // Ids join message id and entity id without a separator: "m" and "e" give "me", "im" and "ie"
  // give "imie".
  EXPECT_EQ(adapter.DocumentId.ToString(), "me");
  EXPECT_EQ(adapter.PackageId.Text(), "dddddddd-dddd-dddd-dddd-dddddddddddd");
  EXPECT_EQ(adapter.TypeNamedId, "UniversalTransferDocument");
  EXPECT_EQ(adapter.Function, "СЧФДОП");
  EXPECT_EQ(adapter.Timestamp.ToString(), "01.01.2024");
  ASSERT_EQ(adapter.InitialDocumentIds.size(), 1u);
  EXPECT_EQ(adapter.InitialDocumentIds[0].ToString(), "imie");
  ASSERT_EQ(adapter.CustomData.size(), 1u);
  EXPECT_EQ(adapter.CustomData[0]->GetKey(), "k");
  EXPECT_EQ(adapter.CustomData[0]->GetValue(), std::optional<std::string>(""));  // present though absent
  ASSERT_EQ(adapter.RawMetadata.size(), 1);
  EXPECT_EQ(adapter.RawMetadata[0].value(), "7");
  // "Success" reads as severity 2; an absent secondary part gives null.
  EXPECT_EQ(adapter.DocflowStatus->GetPrimaryStatus()->GetSeverity(), 2);
  EXPECT_EQ(adapter.DocflowStatus->GetSecondaryStatus(), nullptr);
  // A record without a resolution status gives type 0.
  EXPECT_EQ(adapter.ResolutionStatus->GetType(), 0);
  EXPECT_EQ(adapter.MessageType, 2);
  EXPECT_EQ(adapter.LockMode, 1);
  EXPECT_FALSE(adapter.IsDraft);

  // Receipt metadata: the defaults, and what the record carries.
  EXPECT_EQ(adapter.RecipientReceiptMetadata->GetReceiptStatus(), 1);
  // Receipt parts absent from the record all read status 1, including the recipient's nested
  // confirmation.
  EXPECT_EQ(adapter.RecipientReceiptMetadata->GetConfirmation()->GetReceiptStatus(), 1);
  EXPECT_EQ(adapter.SenderReceiptMetadata->GetReceiptStatus(), 1);
  EXPECT_TRUE(adapter.ConfirmationMetadata->NeedsReceipt());
  EXPECT_EQ(adapter.ConfirmationMetadata->GetDateTime().ToDateTimeString(), "01.01.2024 01:00:00");
  EXPECT_FALSE(adapter.AmendmentRequestMetadata->IsAmendmentRequested());
  EXPECT_TRUE(adapter.AmendmentRequestMetadata->IsRevised());
  EXPECT_TRUE(adapter.AmendmentRequestMetadata->IsCorrected());
  EXPECT_EQ(adapter.AmendmentRequestMetadata->GetReceiptStatus(), 3);

  ASSERT_EQ(adapter.LastExternalStatuses.size(), 1u);
  const auto& status = *adapter.LastExternalStatuses[0];
  EXPECT_EQ(status.GetOuterDocflowName(), "fns");
  EXPECT_EQ(status.GetOuterDocflowFriendlyName(), "Tax service");
  EXPECT_EQ(status.GetName(), "Accepted");
  EXPECT_EQ(status.GetDescription(), "All good");
  EXPECT_EQ(status.GetType(), 2);
  EXPECT_EQ(status.GetSystemName(), "Tax service");
  EXPECT_EQ(status.GetDetails(), (std::vector<std::pair<std::string, std::string>>{{"c", "t"}}));

  // After the move, the new adapter holds the metadata and ids.
  DocumentAdapter moved(std::move(adapter));
  EXPECT_EQ(moved.RawMetadata.size(), 1);
  EXPECT_EQ(moved.DocumentId.ToString(), "me");
}

TEST(DocumentAdapter, CounteragentSideFollowsTheDirection) {
  struct Case {
    int direction;
    bool from, to;
  };
  // Direction 1 fills only From, 2 fills only To, and 3 and 0 fill neither.
  for (Case c : {Case{1, true, false}, Case{2, false, true}, Case{3, false, false}, Case{0, false, false}}) {
    DocumentAdapter adapter(Record(c.direction));
    EXPECT_EQ(adapter.FromBoxId.has_value(), c.from) << c.direction;
    EXPECT_EQ(adapter.ToBoxId.has_value(), c.to) << c.direction;
  }
}

TEST(DocumentAdapter, StatusNameComesFromTheFirstTypedMetadataPart) {
  proto::Documents::Document document = Record(1);
  // With no typed metadata part, the name is empty.
  EXPECT_EQ(DocumentAdapter::GetStatusName(document), "");
  SET_ENUM(*document.mutable_invoicemetadata(), status, 1);
  document.mutable_invoicemetadata()->set_extratext2("");
  EXPECT_EQ(DocumentAdapter::GetStatusName(document), "OutboundWaitingForInvoiceReceipt");
  // Setting basicdocumentmetadata22 while invoice metadata is still present changes the name, so
  // that part is checked before invoice metadata.
  SET_ENUM(*document.mutable_basicdocumentmetadata22(), status, 0);
  EXPECT_EQ(DocumentAdapter::GetStatusName(document), "UnknownBilateralDocumentStatus");
  // The constructor stores the same name in Status.
  EXPECT_EQ(DocumentAdapter(document).Status, "UnknownBilateralDocumentStatus");

  proto::Documents::Document transfer = Record(1);
  // Value 0 gets a differently named unknown status for each kind of metadata part.
  SET_ENUM(*transfer.mutable_universalcorrectiondocumentmetadata(), status, 0);
  EXPECT_EQ(DocumentAdapter::GetStatusName(transfer), "UnknownDocumentStatus");
  proto::Documents::Document unilateral = Record(1);
  SET_ENUM(*unilateral.mutable_servicedetailsmetadata(), status, 0);
  EXPECT_EQ(DocumentAdapter::GetStatusName(unilateral), "UnknownUnilateralDocumentStatus");
}

TEST(DocumentAdapter, FromAMessageTreeAppliesTheDraftRules) {
  // Only a type 2 message is a draft. Its CreatedDocumentId joins the first extratextlist13 entry
  // with the entity id: "sent-as" plus "e".
  for (int type : {1, 2}) {
    fixtures::MessageBuilder builder;
    builder.Type(type);
    builder.Proto().add_extratextlist13("sent-as");
    *builder.AddEntity(fixtures::Attachment("e", "", 41, fixtures::Minute(1))).mutable_documentinfo() = Record(2);
    core::zendra::message::Message message(builder.Build());
    // The adapter reads the first tree of the parsed message, whose entity carries Record(2),
    // hence ToBoxId is set.
    DocumentAdapter adapter(*message.GetTrees()[0]);
    EXPECT_EQ(adapter.IsDraft, type == 2);
    EXPECT_EQ(adapter.CreatedDocumentId.ToString(), type == 2 ? "sent-ase" : "");
    EXPECT_TRUE(adapter.ToBoxId.has_value());
  }
}

proto::Docflow::DocumentWithDocflowV3 Reply() {
  proto::Docflow::DocumentWithDocflowV3 reply;
  reply.mutable_documentid()->set_messageid("m");
  reply.mutable_documentid()->set_entityid("e");
  auto* info = reply.mutable_documentinfo();
  info->mutable_fullversion()->set_typenamedid("Nonformalized");
  info->mutable_documentparticipants()->mutable_sender()->set_boxid(fixtures::kSenderBox);
  info->mutable_documentparticipants()->mutable_sender()->set_departmentid("sd");
  info->mutable_documentparticipants()->mutable_recipient()->set_boxid(fixtures::kRecipientBox);
  SET_ENUM(*info->mutable_packetinfo(), lockmode, 2);
  info->mutable_packetinfo()->set_packetid(kBox);
  auto* title = reply.mutable_docflow()->mutable_sendertitle();
  title->mutable_attachment()->mutable_attachment()->set_filename("a.pdf");
  title->mutable_attachment()->mutable_attachment()->set_title("Act");
  title->mutable_sentat()->set_ticks(fixtures::Minute(0));
  SET_ENUM(*title, sendersignaturestatus, 3);
  // The primary status is created without a severity, which reads as 0 instead of failing.
  reply.mutable_docflow()->mutable_docflowstatus()->mutable_primarystatus();
  return reply;
}

TEST(DocumentAdapter, FromADocflowReply) {
  proto::Docflow::DocumentWithDocflowV3 reply = Reply();
  DocumentAdapter plain(reply);
  EXPECT_EQ(plain.FromBoxId->Text(), fixtures::kSenderBox);
  EXPECT_EQ(plain.ToBoxId->Text(), fixtures::kRecipientBox);
  EXPECT_TRUE(plain.ProxyBoxId.IsEmpty());
  EXPECT_EQ(plain.FromDepartmentId, "sd");
  EXPECT_EQ(plain.PackageId.Text(), kBox);
  EXPECT_EQ(plain.LockMode, 2);
  EXPECT_EQ(plain.FileName, "a.pdf");
  EXPECT_EQ(plain.Title, "Act");
  EXPECT_EQ(plain.Timestamp.ToString(), "01.01.2024");
  EXPECT_EQ(plain.SenderSignatureStatus, 3);
  // Parts that are absent read as 1; the record-only members stay empty.
  EXPECT_EQ(plain.RevocationStatus, 1);
  EXPECT_EQ(plain.RecipientResponseStatus, 1);
  EXPECT_EQ(plain.ProxySignatureStatus, 1);
  EXPECT_EQ(plain.RoamingNotificationStatus, 1);
  EXPECT_EQ(plain.Status, "");
  EXPECT_EQ(plain.IndexKey, "");
  EXPECT_EQ(plain.Type, 0);
  // An unset severity reads as 0, whereas an explicitly empty one throws in the severity test.
  EXPECT_EQ(plain.DocflowStatus->GetPrimaryStatus()->GetSeverity(), 0);
  EXPECT_EQ(plain.RecipientReceiptMetadata->GetReceiptStatus(), 1);

  auto* docflow = reply.mutable_docflow();
  // Proxy response status 6 becomes ProxySignatureStatus 3.
  SET_ENUM(*docflow->mutable_proxyresponse(), status, 6);
  SET_ENUM(*docflow->mutable_recipientresponse(), status, 2);
  SET_ENUM(*docflow->mutable_revocation(), revocationstatus, 4);
  auto* roaming = docflow->mutable_sendertitle()->mutable_roamingnotification();
  // A failed roaming notification gives status 3, with the description taken from the notification
  // content data.
  roaming->set_issuccess(false);
  roaming->mutable_notification()->mutable_content()->set_size(5);
  roaming->mutable_notification()->mutable_content()->set_data("Error");
  docflow->mutable_recipientreceipt();  // present, without its status or confirmation
  docflow->mutable_amendmentrequest()->set_amendmentflags(1);
  auto* draft = reply.mutable_documentinfo()->mutable_draftinfo();
  draft->add_createdletterids("letter");
  SET_ENUM(*reply.mutable_documentinfo(), messagetype, 2);
  reply.mutable_documentinfo()->mutable_letterinfo()->set_istest(true);
  DocumentAdapter full(reply);
  EXPECT_EQ(full.ProxySignatureStatus, 3);
  EXPECT_EQ(full.RecipientResponseStatus, 2);
  EXPECT_EQ(full.RevocationStatus, 4);
  EXPECT_EQ(full.RoamingNotificationStatus, 3);
  EXPECT_EQ(full.RoamingNotificationStatusDescription, "Error");
  // A present recipient receipt without a status reads 0, while its missing confirmation still
  // reads 1.
  EXPECT_EQ(full.RecipientReceiptMetadata->GetReceiptStatus(), 0);
  EXPECT_EQ(full.RecipientReceiptMetadata->GetConfirmation()->GetReceiptStatus(), 1);
  EXPECT_TRUE(full.AmendmentRequestMetadata->IsAmendmentRequested());
  EXPECT_EQ(full.AmendmentRequestMetadata->GetReceiptStatus(), 0);
  // The created id joins the first created letter id with the entity id: "letter" plus "e".
  EXPECT_EQ(full.CreatedDocumentId.ToString(), "lettere");
  EXPECT_TRUE(full.IsDraft);
  EXPECT_TRUE(full.IsTest);
}

// Both forms make the constructor throw the core exception with E_INVALID_GUID; ADD_FAILURE
// catches a missing throw.
TEST(DocumentAdapter, BadIdsAndSeveritiesFail) {
  // Bytes that are not even UTF-8 are still a bad id, not a conversion failure.
  for (const char* id : {"not a guid", "\xff\xfe not a guid \xd0"}) {
    proto::Documents::Document badBox = Record(1);
    badBox.set_counteragentboxid(id);
    try {
      DocumentAdapter adapter(badBox);
      ADD_FAILURE() << id;
    } catch (const core::utils::exception::Exception& error) {
      EXPECT_STREQ(error.what(), "E_INVALID_GUID") << id;
    }
  }
  proto::Documents::Document badSeverity = Record(1);
  // Lower-case "warning" is rejected, so severity names must match exactly.
  badSeverity.mutable_docflowstatus()->mutable_primarystatus()->set_severity("warning");
  try {
    DocumentAdapter adapter(badSeverity);
    ADD_FAILURE();
  } catch (const core::utils::exception::Exception& error) {
    EXPECT_STREQ(error.what(), "E_UNSUPPORTED_ENUM_VALUE");
  }
}

TEST(DocflowStatus, SeveritiesAndOptionalParts) {
  // Names map to 0 through 4 in table order.
  const std::pair<const char*, int> severities[] = {
      {"Unknown", 0}, {"Info", 1}, {"Success", 2}, {"Warning", 3}, {"Error", 4}};
  for (auto [name, value] : severities) {
    proto::DocflowStatusModelV3 model;
    model.set_severity(name);
    EXPECT_EQ(core::zendra::status_model::MakeDocflowStatusModel(model)->GetSeverity(), value) << name;
  }
  // An explicitly empty name is rejected like an unknown one.
  for (const char* bad : {"warning", "", "Fatal"}) {
    proto::DocflowStatusModelV3 model;
    model.set_severity(bad);
    EXPECT_THROW(core::zendra::status_model::MakeDocflowStatusModel(model), core::utils::exception::Exception) << bad;
  }

  proto::DocflowStatusV3 status;
  status.mutable_primarystatus()->set_text("p");
  status.mutable_secondarystatus()->set_severity("Info");
  // statuscode becomes Id, and errors are kept as (code, text) pairs in message order.
  auto* attorney = status.mutable_powerofattorneystatus();
  SET_ENUM(*attorney, severity, 4);
  SET_ENUM(*attorney, statuscode, 3);
  attorney->set_statustext("bad");
  for (const char* code : {"1", "2", "3"}) {
    auto* error = attorney->add_errors();
    error->set_code(code);
    error->set_text(std::string("text") + code);
  }
  // A roaming sending status without errors gives an empty Errors list.
  SET_ENUM(*status.mutable_roamingsendingstatus(), severity, 2);
  SET_ENUM(*status.mutable_roamingsendingstatus(), id, 1);
  auto general = core::zendra::status_model::MakeDocflowStatus(status);
  EXPECT_EQ(general->GetPrimaryStatus()->GetText(), "p");
  EXPECT_EQ(general->GetSecondaryStatus()->GetSeverity(), 1);
  const auto& poa = *general->GetPowerOfAttorneyStatus();
  EXPECT_EQ(poa.Severity, 4);
  EXPECT_EQ(poa.Id, 3);
  EXPECT_EQ(poa.Text, "bad");
  EXPECT_EQ(poa.Errors,
            (std::vector<std::pair<std::string, std::string>>{{"1", "text1"}, {"2", "text2"}, {"3", "text3"}}));
  EXPECT_EQ(general->GetRoamingSendingStatus()->Id, 1);
  EXPECT_TRUE(general->GetRoamingSendingStatus()->Errors.empty());
}

// Statuses of the primary part alone that read alike may be one object; any
// other status is its own, with its own values, and a bad severity still fails.
TEST(DocflowStatus, OnlyAlikePrimaryStatusesAreShared) {
  // An empty severity argument leaves the severity unset rather than set to an empty string.
  const auto make = [](const char* severity, const char* text, bool secondary = false) {
    proto::DocflowStatusV3 status;
    if (*severity) status.mutable_primarystatus()->set_severity(severity);
    status.mutable_primarystatus()->set_text(text);
    if (secondary) status.mutable_secondarystatus()->set_severity("Info");
    return core::zendra::status_model::MakeDocflowStatus(status);
  };
  const auto first = make("Success", "Signed");
  // The same pointer comes back for a second alike status.
  EXPECT_EQ(make("Success", "Signed"), first);
  const struct {
    const char* severity;
    const char* text;
    bool secondary;
    int expectedSeverity;
  } others[] = {{"Warning", "Signed", false, 3}, {"Success", "Signed.", false, 2}, {"", "Signed", false, 0},
                {"Success", "Signed", true, 2}};
  for (const auto& other : others) {
    // A fresh alike status each round, so each comparison is against an instance that may be
    // shared.
    const auto made = make("Success", "Signed");
    const auto status = make(other.severity, other.text, other.secondary);
    // A different severity, different text, missing severity or present secondary part each yields
    // a separate object that carries its own values.
    EXPECT_NE(status, made) << other.text;
    EXPECT_EQ(status->GetPrimaryStatus()->GetSeverity(), other.expectedSeverity) << other.severity;
    EXPECT_EQ(status->GetPrimaryStatus()->GetText(), other.text);
    EXPECT_EQ(status->GetSecondaryStatus() != nullptr, other.secondary);
  }
  // An alike status is made just before the failing call, so the bad severity is tried right after
  // a matching status exists.
  make("Success", "Signed");
  EXPECT_THROW(make("Fatal", "Signed"), core::utils::exception::Exception);
}

// The type is copied, and an absent target gives an empty TargetA. The target's department id and
// user id become TargetA and TargetB.
TEST(ResolutionStatus, FromADocumentRecord) {
  proto::Documents::ResolutionStatus status;
  SET_ENUM(status, type, 3);
  status.set_authoruserid("a");
  auto record = core::zendra::document::MakeResolutionStatus(status);
  EXPECT_EQ(record->GetType(), 3);
  EXPECT_EQ(record->GetTargetA(), "");
  status.mutable_target()->set_departmentid("dep");
  status.mutable_target()->set_userid("user");
  record = core::zendra::document::MakeResolutionStatus(status);
  EXPECT_EQ(record->GetTargetA(), "dep");
  EXPECT_EQ(record->GetTargetB(), "user");
}

TEST(ResolutionStatus, FromADocflow) {
  proto::Docflow::DocflowV3 docflow;
  auto* entities = docflow.mutable_resolutionentities();
  auto* request = entities->add_requests();
  request->mutable_entity()->set_entityid("q");
  request->set_authoruserid("asker");
  request->mutable_target()->set_departmentid("dep");
  auto* resolution = entities->add_resolutions();
  resolution->mutable_entity()->set_entityid("r");
  resolution->set_authoruserid("approver");
  auto* denial = entities->add_signaturedenials();
  denial->mutable_entity()->set_entityid("d");
  denial->set_authoruserid("denier");
  struct Case {
    int status;
    const char* entity;
    int type;
    const char* author;
  };
  // The status picks both the type and where the last entity id is looked up for the author. {4,
  // "q"} gives type 3 and the asker. {2, "q"} keeps type 1 but finds no author. {8, "d"} has type
  // 0 yet still finds the denier. {1, "q"} gives neither.
  const Case cases[] = {{2, "r", 1, "approver"}, {3, "r", 2, "approver"}, {4, "q", 3, "asker"},   {5, "q", 4, "asker"},
                        {6, "q", 4, "asker"},    {7, "d", 5, "denier"},   {10, "d", 5, "denier"}, {8, "d", 0, "denier"},
                        {11, "q", 6, "asker"},   {1, "q", 0, ""},         {2, "q", 1, ""}};
  for (const Case& c : cases) {
    // The same docflow is reused, and each case overwrites the status and entity id.
    SET_ENUM(*docflow.mutable_resolution(), resolutionstatus, c.status);
    docflow.mutable_resolution()->set_lastresolutionentityid(c.entity);
    auto record = core::zendra::document::MakeResolutionStatus(docflow);
    EXPECT_EQ(record->GetType(), c.type) << c.status;
    EXPECT_EQ(record->GetAuthorUserId(), c.author) << c.status;
  }
  SET_ENUM(*docflow.mutable_resolution(), resolutionstatus, 4);
  docflow.mutable_resolution()->set_lastresolutionentityid("q");
  // With status 4 and entity "q", the target comes from the request entity.
  EXPECT_EQ(core::zendra::document::MakeResolutionStatus(docflow)->GetTargetA(), "dep");
  // An empty docflow gives type 0.
  EXPECT_EQ(core::zendra::document::MakeResolutionStatus(proto::Docflow::DocflowV3())->GetType(), 0);
}

TEST(ExternalStatus, FromOuterDocflowEntitiesTakesTheLatest) {
  proto::Docflow::OuterDocflowEntities entities;
  entities.set_docflowid("id");
  entities.set_systemname("System");
  // Three status entities in order; the last one's name is taken.
  for (const char* name : {"first", "second", "third"}) entities.add_statusentities()->mutable_status()->set_name(name);
  auto status = core::zendra::status_model::MakeExternalStatus(entities);
  EXPECT_EQ(status->GetName(), "third");
  EXPECT_EQ(status->GetSystemName(), "System");
  // OuterDocflowName comes from docflowid. Empty entities give an empty name without failing.
  EXPECT_EQ(status->GetOuterDocflowName(), "id");
  EXPECT_EQ(status->GetOuterDocflowFriendlyName(), "System");
  EXPECT_EQ(core::zendra::status_model::MakeExternalStatus(proto::Docflow::OuterDocflowEntities())->GetName(), "");
}

TEST(VerificationResult, ReadsTheServicesVerdict) {
  proto::Certificates::CertificateVerificationResponse response;
  response.set_extraflag1(true);
  // extraflag1 alone makes the result valid; without a timestamp the verification time is empty.
  core::zendra::certificate::VerificationResult untimed(response);
  EXPECT_TRUE(untimed.IsValid());
  EXPECT_TRUE(untimed.GetVerificationTime().IsEmpty());
  response.mutable_verificationtimestamp()->set_ticks(fixtures::Minute(0));
  SET_ENUM(response, extrakind3, 1);
  core::zendra::certificate::VerificationResult timed(response);
  EXPECT_EQ(timed.GetVerificationTime().ToString(), "01.01.2024");
  // A timestamp yields a UTC time, and extrakind3's value is copied as the status code.
  EXPECT_EQ(timed.GetVerificationTime().kind, core::utils::DateTime::kUtc);
  EXPECT_EQ(timed.GetStatusCode(), 1);
}

}  // namespace
