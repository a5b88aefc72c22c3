/*
 * Turns the service's document replies into one DocumentAdapter, from a Documents::Document
 * message, from an EntitiesTree whose root holds such a message, or from a Docflow
 * DocumentWithDocflowV3 reply. The const docflow reply is copied and handed to the moving
 * constructor. That constructor takes the long strings out of the reply and then calls ReadDocflow
 * for everything else. Both paths call SetDefaultMetadata before replacing each receipt metadata
 * record the reply carries. The status name comes only from the Document form, through
 * GetStatusName.
 */
#include "core/domain/document/document_adapter.h"

#include <utility>

#include "core/content/custom_data.h"
#include "core/domain/document/document_general_status.h"
#include "core/domain/document/metadata/receipt_metadata.h"
#include "core/domain/document/resolution_status.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/message_info.h"
#include "core/domain/status_model/docflow_status_model.h"
#include "core/domain/status_model/external_status.h"
#include "core/names/document_status_names.h"
#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace core::zendra::document {

namespace {

namespace proto = Zendra::Api::Proto;

// Builds the box id from the string's pointer and length. An empty string gives an id of length
// zero.
id::BoxId MakeBoxId(const std::string& text) { return id::BoxId(text.data(), text.size()); }

// Makes one DocumentId per element, in input order. It works for any container with size() and
// range iteration, such as a repeated proto field.
template <class Ids>
std::vector<document::DocumentId> MakeIds(const Ids& ids) {
  std::vector<document::DocumentId> result;
  result.reserve(ids.size());
  // Each element is passed straight to a DocumentId constructor that takes one argument.
  for (const auto& id : ids) result.emplace_back(id);
  return result;
}

// Converts each item through CustomData::FromProto, keeping the input order.
template <class Items>
std::vector<std::shared_ptr<content::CustomData>> MakeCustomData(const Items& items) {
  std::vector<std::shared_ptr<content::CustomData>> result;
  result.reserve(items.size());
  for (const auto& item : items) result.push_back(content::CustomData::FromProto(item));
  return result;
}

// Compared with both MessageInfo::messageType and the docflow reply's messagetype to mark drafts.
constexpr std::int32_t kDraft = 2;

// Casts the status value to int32 and looks up its name in the given table through EnumToString.
template <class Table, class Value>
std::string StatusName(Value value) {
  return EnumToString<Table>(static_cast<std::int32_t>(value));
}

}  // namespace

DocumentAdapter::DocumentAdapter(DocumentAdapter&&) noexcept = default;
DocumentAdapter::~DocumentAdapter() = default;

// The default records are never changed after they are made, so every
// document without its own shares one of each.
void DocumentAdapter::SetDefaultMetadata() {
  // These function-local statics are made on the first call, once even across threads. Later calls
  // only copy the four shared pointers.
  static const auto recipient = std::make_shared<metadata::RecipientReceiptMetadata>();
  static const auto sender = std::make_shared<metadata::SenderReceiptMetadata>();
  static const auto confirmation = std::make_shared<metadata::ConfirmationMetadata>();
  static const auto amendment = std::make_shared<metadata::AmendmentRequestMetadata>();
  RecipientReceiptMetadata = recipient;
  SenderReceiptMetadata = sender;
  ConfirmationMetadata = confirmation;
  AmendmentRequestMetadata = amendment;
}

// Fields are read directly from the Document message. Timestamp is its ticks read as UTC, and a
// missing resolution status becomes a default-made ResolutionStatus. Status is the name
// GetStatusName finds.
DocumentAdapter::DocumentAdapter(const proto::Documents::Document& document)
    : TypeNamedId(document.typenamedid()),
      Function(document.documentfunction()),
      Version(document.version()),
      ProxyBoxId(MakeBoxId(document.proxyboxid())),
      DepartmentId(document.departmentid()),
      FromDepartmentId(document.fromdepartmentid()),
      ToDepartmentId(document.todepartmentid()),
      ProxyDepartmentId(document.proxydepartmentid()),
      RouteId(document.routeid()),
      DocumentId(document.messageid(), document.entityid()),
      PackageId(document.packetid().data(), document.packetid().size()),
      Direction(document.documentdirection()),
      InitialDocumentIds(MakeIds(document.initialdocumentids())),
      SubordinateDocumentIds(MakeIds(document.subordinatedocumentids())),
      CustomDocumentId(document.customdocumentid()),
      WorkflowId(document.workflowid()),
      EditingSettingId(document.editingsettingid()),
      Timestamp(static_cast<std::int64_t>(document.timestampticks()), core::utils::DateTime::kUtc),
      Title(document.title()),
      FileName(document.filename()),
      CustomData(MakeCustomData(document.customdata())),
      DocflowStatus(status_model::MakeDocflowStatus(document.docflowstatus())),
      ResolutionStatus(document.has_resolutionstatus() ? MakeResolutionStatus(document.resolutionstatus())
                                                       : std::make_shared<document::ResolutionStatus>()),
      RevocationStatus(document.revocationstatus()),
      SenderSignatureStatus(document.sendersignaturestatus()),
      RecipientResponseStatus(document.recipientresponsestatus()),
      ProxySignatureStatus(document.proxysignaturestatus()),
      RoamingNotificationStatus(document.roamingnotificationstatus()),
      RoamingNotificationStatusDescription(document.roamingnotificationstatusdescription()),
      RawMetadata(document.metadata()),
      IsRead(document.isread()),
      IsDeleted(document.isdeleted()),
      IsTest(document.istest()),
      IsEncryptedContent(document.isencryptedcontent()),
      MessageType(document.origin().messagetype()),
      LockMode(document.lockmode()),
      IndexKey(document.indexkey()),
      Status(GetStatusName(document)),
      Type(document.documenttype()),
      AttachmentVersion(document.attachmentversion()) {
  // Only the counteragent's box id is present. It fills FromBoxId when Direction is 1 and ToBoxId
  // when Direction is 2; for any other direction both stay unset.
  if (Direction == 1) FromBoxId = MakeBoxId(document.counteragentboxid());
  if (Direction == 2) ToBoxId = MakeBoxId(document.counteragentboxid());
  // Adds one external status per last outer docflow entry, in reply order.
  LastExternalStatuses.reserve(document.lastouterdocflows_size());
  for (const auto& last : document.lastouterdocflows())
    LastExternalStatuses.push_back(status_model::MakeExternalStatus(last.outerdocflowinfo()));
  // The shared defaults must be set first, so that each record absent from the message keeps its
  // default while present ones get their own copy.
  SetDefaultMetadata();
  if (document.has_recipientreceiptmetadata())
    RecipientReceiptMetadata =
        std::make_shared<metadata::RecipientReceiptMetadata>(document.recipientreceiptmetadata());
  if (document.has_senderreceiptmetadata())
    SenderReceiptMetadata = std::make_shared<metadata::SenderReceiptMetadata>(document.senderreceiptmetadata());
  if (document.has_confirmationmetadata())
    ConfirmationMetadata = std::make_shared<metadata::ConfirmationMetadata>(document.confirmationmetadata());
  if (document.has_amendmentrequestmetadata())
    AmendmentRequestMetadata =
        std::make_shared<metadata::AmendmentRequestMetadata>(document.amendmentrequestmetadata());
}

// Reads the root entity's document info. The tree must have a root and message info, since both
// are dereferenced without a check.
DocumentAdapter::DocumentAdapter(const zendra::message::EntitiesTree& tree)
    : DocumentAdapter(tree.GetRoot()->Proto().documentinfo()) {
  const zendra::message::MessageInfo& info = *tree.GetMessageInfo();
  // For a message that is not a draft, the adapter is just the root document's.
  if (info.messageType != kDraft) return;
  IsDraft = true;
  // CreatedDocumentId is set only once the draft has become a message. It pairs that message's id
  // with this document's entity id: a draft with entity e1 turned into message m2 gives {m2, e1}.
  if (!info.firstTransformedToMessageId.empty())
    CreatedDocumentId = document::DocumentId(info.firstTransformedToMessageId, DocumentId.entityId);
}

// Copies the const reply into a temporary so that the moving constructor can take strings from it
// without changing the caller's message.
DocumentAdapter::DocumentAdapter(const proto::Docflow::DocumentWithDocflowV3& reply)
    : DocumentAdapter(proto::Docflow::DocumentWithDocflowV3(reply)) {}

// The field's string moved out of a message we own. An unset field is left
// alone: asking it for its mutable string would make one.
#define ZENDRA_TAKE_STRING(message, field) \
  ((message).has_##field() ? std::move(*(message).mutable_##field()) : std::string())

namespace {

// Selects which participant FindParty returns.
enum class Party { Sender, Recipient, Proxy };

// Returns null when the document info, its participants or that party is absent. Mutable accessors
// are reached only after the has_ checks, so no empty submessage is added to the reply.
proto::Docflow::DocumentParticipant* FindParty(proto::Docflow::DocumentWithDocflowV3& reply, Party party) {
  if (!reply.has_documentinfo() || !reply.documentinfo().has_documentparticipants()) return nullptr;
  auto& participants = *reply.mutable_documentinfo()->mutable_documentparticipants();
  switch (party) {
    case Party::Sender:
      return participants.has_sender() ? participants.mutable_sender() : nullptr;
    case Party::Recipient:
      return participants.has_recipient() ? participants.mutable_recipient() : nullptr;
    case Party::Proxy:
      return participants.has_proxy() ? participants.mutable_proxy() : nullptr;
  }
  // Reached only for a Party value outside the three named ones.
  return nullptr;
}

// Returns an empty string when the party is absent or its box id is unset.
std::string TakeBoxId(proto::Docflow::DocumentWithDocflowV3& reply, Party party) {
  auto* participant = FindParty(reply, party);
  return participant ? ZENDRA_TAKE_STRING(*participant, boxid) : std::string();
}

// Returns an empty string when the party is absent or its department id is unset.
std::string TakeDepartmentId(proto::Docflow::DocumentWithDocflowV3& reply, Party party) {
  auto* participant = FindParty(reply, party);
  return participant ? ZENDRA_TAKE_STRING(*participant, departmentid) : std::string();
}

// Returns an empty string when the reply has no document info or packet info.
std::string TakePacketId(proto::Docflow::DocumentWithDocflowV3& reply) {
  if (!reply.has_documentinfo() || !reply.documentinfo().has_packetinfo()) return {};
  return ZENDRA_TAKE_STRING(*reply.mutable_documentinfo()->mutable_packetinfo(), packetid);
}

// When the reply has no document id, both the message id and the entity id are empty.
document::DocumentId TakeDocumentId(proto::Docflow::DocumentWithDocflowV3& reply) {
  if (!reply.has_documentid()) return document::DocumentId(std::string(), std::string());
  auto& id = *reply.mutable_documentid();
  return document::DocumentId(ZENDRA_TAKE_STRING(id, messageid), ZENDRA_TAKE_STRING(id, entityid));
}

}  // namespace

// The long texts (ids, names) are taken from the reply; the ids in the order
// they are checked, so that the first invalid one is the one reported.
DocumentAdapter::DocumentAdapter(proto::Docflow::DocumentWithDocflowV3&& reply)
    : FromBoxId(std::in_place, TakeBoxId(reply, Party::Sender)),
      ToBoxId(std::in_place, TakeBoxId(reply, Party::Recipient)),
      ProxyBoxId(TakeBoxId(reply, Party::Proxy)),
      FromDepartmentId(TakeDepartmentId(reply, Party::Sender)),
      ToDepartmentId(TakeDepartmentId(reply, Party::Recipient)),
      ProxyDepartmentId(TakeDepartmentId(reply, Party::Proxy)),
      DocumentId(TakeDocumentId(reply)),
      PackageId(TakePacketId(reply)) {
  // Members are initialised in their declaration order, not the order written above. Each Take
  // call reads a different field, so their order does not change any value. Here in the body,
  // FromBoxId and ToBoxId are always set, even when empty.
  if (reply.has_documentinfo()) {
    auto& info = *reply.mutable_documentinfo();
    // Type, function and version come only from the full version. Without one, they keep their
    // initial values.
    if (info.has_fullversion()) {
      auto& version = *info.mutable_fullversion();
      TypeNamedId = ZENDRA_TAKE_STRING(version, typenamedid);
      Function = ZENDRA_TAKE_STRING(version, function);
      Version = ZENDRA_TAKE_STRING(version, version);
    }
    CustomDocumentId = ZENDRA_TAKE_STRING(info, customdocumentid);
    EditingSettingId = ZENDRA_TAKE_STRING(info, editingsettingid);
    // Swap exchanges the whole metadata with the reply instead of copying it. The reply is left
    // holding what RawMetadata held before.
    RawMetadata.Swap(info.mutable_metadata());
  }
  // Const accessors return default instances for absent submessages, so this test is false unless
  // the docflow, sender title and both attachment levels exist. Only then are mutable accessors
  // used.
  if (reply.has_docflow() && reply.docflow().sendertitle().attachment().has_attachment()) {
    auto& attachment = *reply.mutable_docflow()->mutable_sendertitle()->mutable_attachment()->mutable_attachment();
    Title = ZENDRA_TAKE_STRING(attachment, title);
    FileName = ZENDRA_TAKE_STRING(attachment, filename);
  }
  // Runs after the takes. The fields moved out above must not be read again there, because they
  // are now empty or unset in the reply.
  ReadDocflow(reply);
}

#undef ZENDRA_TAKE_STRING

// The rest of a docflow reply, whose long texts the constructor has taken.
void DocumentAdapter::ReadDocflow(const proto::Docflow::DocumentWithDocflowV3& reply) {
  // On a reply without document info or docflow, these references are default instances, so every
  // field read below gives zero, false or an empty value.
  const auto& info = reply.documentinfo();
  const auto& docflow = reply.docflow();
  const auto& senderTitle = docflow.sendertitle();

  Direction = info.documentdirection();
  InitialDocumentIds = MakeIds(info.documentlinks().initialdocumentids());
  SubordinateDocumentIds = MakeIds(info.documentlinks().subordinatedocumentids());
  // Pairs the first created letter id with this document's entity id, which the constructor has
  // already taken.
  if (info.has_draftinfo() && info.draftinfo().createdletterids_size() > 0)
    CreatedDocumentId = document::DocumentId(info.draftinfo().createdletterids(0), DocumentId.entityId);
  WorkflowId = info.workflowid();
  // Taken from the sender title's sent time as UTC. With no sent time, the ticks are zero.
  Timestamp =
      core::utils::DateTime(static_cast<std::int64_t>(senderTitle.sentat().ticks()), core::utils::DateTime::kUtc);
  CustomData = MakeCustomData(info.customdata());
  DocflowStatus = status_model::MakeDocflowStatus(docflow.docflowstatus());
  // This overload reads the resolution status from the docflow itself.
  ResolutionStatus = MakeResolutionStatus(docflow);
  // Adds one external status per outer docflow entity, in reply order.
  LastExternalStatuses.reserve(docflow.outerdocflowentities_size());
  for (const auto& entities : docflow.outerdocflowentities())
    LastExternalStatuses.push_back(status_model::MakeExternalStatus(entities));

  // Each of the three statuses is 1 when its part of the docflow is absent.
  RevocationStatus = docflow.has_revocation() ? docflow.revocation().revocationstatus() : 1;
  SenderSignatureStatus = senderTitle.sendersignaturestatus();
  RecipientResponseStatus = docflow.has_recipientresponse() ? docflow.recipientresponse().status() : 1;
  ProxySignatureStatus = docflow.has_proxyresponse() ? docflow.proxyresponse().status() : 1;
  // A proxy status of 6 is reported as 3.
  if (ProxySignatureStatus == 6) ProxySignatureStatus = 3;
  // Stays 1 unless the sender title carries a roaming notification. It becomes 2 on success and 3
  // otherwise.
  RoamingNotificationStatus = 1;
  if (senderTitle.has_roamingnotification()) {
    const auto& notification = senderTitle.roamingnotification();
    RoamingNotificationStatus = notification.issuccess() ? 2 : 3;
    // The whole content bytes; the content's size field is not an offset.
    RoamingNotificationStatusDescription = notification.notification().content().data();
  }

  // Defaults are set first, then each receipt record present in the docflow replaces its default.
  SetDefaultMetadata();
  if (docflow.has_recipientreceipt())
    RecipientReceiptMetadata = std::make_shared<metadata::RecipientReceiptMetadata>(docflow.recipientreceipt());
  if (docflow.has_senderreceipt())
    SenderReceiptMetadata = std::make_shared<metadata::SenderReceiptMetadata>(docflow.senderreceipt());
  if (docflow.has_confirmation())
    ConfirmationMetadata = std::make_shared<metadata::ConfirmationMetadata>(docflow.confirmation());
  if (docflow.has_amendmentrequest())
    AmendmentRequestMetadata = std::make_shared<metadata::AmendmentRequestMetadata>(docflow.amendmentrequest());

  IsRead = info.isread();
  IsDeleted = info.isdeleted();
  // Without letter info, IsTest and IsEncryptedContent keep the values they were initialised with.
  if (info.has_letterinfo()) {
    IsTest = info.letterinfo().istest();
    IsEncryptedContent = info.letterinfo().isencryptedcontent();
  }
  // A reply counts as a draft exactly when its message type equals kDraft.
  IsDraft = info.messagetype() == kDraft;
  MessageType = info.origin().messagetype();
  // Reads the default instance's lock mode when the reply has no packet info.
  LockMode = info.packetinfo().lockmode();
}

// Checks the typed metadata parts in a fixed order and names the first one present. If a document
// carried two, the earlier check would decide.
std::string DocumentAdapter::GetStatusName(const proto::Documents::Document& document) {
  // The typed metadata parts in the order they are asked, each with its table.
  if (document.has_basicdocumentmetadata22())
    return StatusName<BilateralDocumentStatus>(document.basicdocumentmetadata22().status());
  // The eight bilateral kinds, through supplementary agreements and trust connection requests, all
  // use the BilateralDocumentStatus table.
  if (document.has_basicdocumentmetadata16())
    return StatusName<BilateralDocumentStatus>(document.basicdocumentmetadata16().status());
  if (document.has_basicdocumentmetadata23())
    return StatusName<BilateralDocumentStatus>(document.basicdocumentmetadata23().status());
  if (document.has_contractmetadata()) return StatusName<BilateralDocumentStatus>(document.contractmetadata().status());
  if (document.has_pricelistmetadata())
    return StatusName<BilateralDocumentStatus>(document.pricelistmetadata().status());
  if (document.has_bilateraldocumentmetadata())
    return StatusName<BilateralDocumentStatus>(document.bilateraldocumentmetadata().status());
  if (document.has_supplementaryagreementmetadata())
    return StatusName<BilateralDocumentStatus>(document.supplementaryagreementmetadata().status());
  if (document.has_trustconnectionrequestmetadata())
    return StatusName<BilateralDocumentStatus>(document.trustconnectionrequestmetadata().status());
  // Acceptance certificates have a table of their own.
  if (document.has_acceptancecertificatemetadata())
    return StatusName<AcceptanceCertificateDocumentStatus>(document.acceptancecertificatemetadata().status());
  // All four invoice variants, including revisions and corrections, share InvoiceStatus.
  if (document.has_invoicemetadata()) return StatusName<InvoiceStatus>(document.invoicemetadata().status());
  if (document.has_invoicerevisionmetadata())
    return StatusName<InvoiceStatus>(document.invoicerevisionmetadata().status());
  if (document.has_invoicecorrectionmetadata())
    return StatusName<InvoiceStatus>(document.invoicecorrectionmetadata().status());
  if (document.has_invoicecorrectionrevisionmetadata())
    return StatusName<InvoiceStatus>(document.invoicecorrectionrevisionmetadata().status());
  // Universal transfer and correction documents, with their revisions, share
  // UniversalTransferDocumentStatus.
  if (document.has_universaltransferdocumentmetadata())
    return StatusName<UniversalTransferDocumentStatus>(document.universaltransferdocumentmetadata().status());
  if (document.has_universaltransferdocumentrevisionmetadata())
    return StatusName<UniversalTransferDocumentStatus>(document.universaltransferdocumentrevisionmetadata().status());
  if (document.has_universalcorrectiondocumentmetadata())
    return StatusName<UniversalTransferDocumentStatus>(document.universalcorrectiondocumentmetadata().status());
  if (document.has_universalcorrectiondocumentrevisionmetadata())
    return StatusName<UniversalTransferDocumentStatus>(document.universalcorrectiondocumentrevisionmetadata().status());
  // The three nonformalized kinds share NonformalizedDocumentStatus.
  if (document.has_nonformalizeddocumentmetadata55())
    return StatusName<NonformalizedDocumentStatus>(document.nonformalizeddocumentmetadata55().status());
  if (document.has_nonformalizeddocumentmetadata54())
    return StatusName<NonformalizedDocumentStatus>(document.nonformalizeddocumentmetadata54().status());
  if (document.has_nonformalizeddocumentmetadata13())
    return StatusName<NonformalizedDocumentStatus>(document.nonformalizeddocumentmetadata13().status());
  // Proforma invoices and service details use UnilateralDocumentStatus.
  if (document.has_proformainvoicemetadata())
    return StatusName<UnilateralDocumentStatus>(document.proformainvoicemetadata().status());
  if (document.has_servicedetailsmetadata())
    return StatusName<UnilateralDocumentStatus>(document.servicedetailsmetadata().status());
  // When no typed part is present, Status is an empty string.
  return {};
}

}  // namespace core::zendra::document
