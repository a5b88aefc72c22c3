/*
 * Builds the signed replies a box posts to a document. Each reply's ToProto first settles its
 * content through SettleContent, which keeps host-loaded bytes or calls the reply's
 * GenerateContent. It then appends its element and has WriteReply set the parent entity and the
 * signed content. GenerateContent fills a generation request from the document id and the shared
 * or own representation, then asks the box context for the XML. FindReceiptTargets picks the
 * message entities that still need a receipt from the document's role and metadata, and
 * CreateReceipts turns each into a ReceiptAttachment, while a ReceiptCollectionAttachment passes
 * power-of-attorney and ToProto calls on to its receipts.
 */
#include "core/posting/attachment/reply_attachments.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "core/content/revocation_request_content_representation.h"
#include "core/domain/document/metadata/receipt_metadata.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/entity_selectors.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/events/posting.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::posting::attachment {

namespace events = Zendra::Api::Proto::Events;
namespace invoicing = Zendra::Api::Proto::Invoicing;
namespace representation = content::representation;

namespace {

// Attachment types of the entities a receipt answers.
constexpr std::int32_t kInvoiceCorrectionRequest = 4;
constexpr std::int32_t kTitle = 68;

// A fresh object per call, so each reply starts with its own empty power of attorney rather than
// one shared with the others; the signing code later dereferences this pointer, so it must not be
// null.
std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> NoPowerOfAttorney() {
  return std::make_shared<power_of_attorney::PowerOfAttorneyToAttach>();
}

[[noreturn]] void NoContent() { throw utils::exception::Exception(addin::errors::E_EMPTY_CONTENT); }

[[noreturn]] void NoRepresentation() {
  throw utils::exception::Exception(addin::errors::E_EMPTY_CONTENT_REPRESENTATION, "");
}

// The content to post: the host's, else generated once and kept. Content
// the host loaded empty leaves nothing to generate from, and an empty
// generated body nothing to sign. Settled before the element is appended,
// so a failed reply leaves no trace in the patch.
template <typename Reply>
void SettleContent(Reply& reply) {
  // Host-loaded bytes win; after a first successful call the generated bytes are stored too, so a
  // second ToProto returns here without asking the service again.
  if (!reply.GetContentBytes().empty()) return;
  // Checked before generating, so a missing representation reports E_EMPTY_CONTENT rather than the
  // representation error GenerateContent would throw.
  if (!reply.GetRepresentation()) NoContent();
  std::vector<std::byte> generated;
  reply.GenerateContent(generated);
  if (generated.empty()) NoContent();
  reply.SetContent(std::move(generated));
}

// The element's parent and signed content: the shape every generated reply
// shares.
template <typename Reply, typename Element>
void WriteReply(Reply& reply, Element* element) {
  // The reply hangs off the entity it answers, named by entityId; FillSignedContent may upload to
  // the shelf and sign, so it runs only after the content is settled.
  element->set_parententityid(reply.GetDocumentId().entityId);
  reply.FillSignedContent(*element->mutable_signedcontent());
}

// MessageId and the entity id (the request's AttachmentId) of a generation
// request.
template <typename Request>
Request RequestFor(const document::DocumentId& id) {
  // For a DocumentId with messageId "m1" and entityId "e1" this gives messageid "m1" and
  // attachmentid "e1".
  Request request;
  request.set_messageid(id.messageId);
  request.set_attachmentid(id.entityId);
  return request;
}

}  // namespace

// Base classes are built in their declared order, so SignableAttachment already holds the context
// when the representation initializer calls GetContext(); putting WithContentRepresentation first
// in the base list would read the context before it is set.
ReceiptAttachment::ReceiptAttachment(std::shared_ptr<api::BoxContext> context, document::DocumentId entity, bool isTest)
    : PatchAttachment(std::move(entity)),
      SignableAttachment(std::move(context), isTest, NoPowerOfAttorney()),
      WithContentRepresentation(std::make_shared<representation::ReceiptContentRepresentation>(
          std::make_unique<representation::TechnologicalSigner>(*GetContext()))) {}

// Several receipts built by CreateReceipts may share this representation, which is why
// GenerateContent resets its power of attorney each time.
ReceiptAttachment::ReceiptAttachment(std::shared_ptr<api::BoxContext> context, document::DocumentId entity, bool isTest,
                                     std::shared_ptr<representation::ReceiptContentRepresentation> representation)
    : PatchAttachment(std::move(entity)),
      SignableAttachment(std::move(context), isTest, NoPowerOfAttorney()),
      WithContentRepresentation(std::move(representation)) {}

void ReceiptAttachment::ToProto(events::MessagePatchToPost* patch) {
  SettleContent(*this);
  WriteReply(*this, patch->add_receipts());
}

void ReceiptAttachment::GenerateContent(std::vector<std::byte>& out) {
  const auto& representation = GetRepresentation();
  if (!representation) NoRepresentation();
  auto request = RequestFor<invoicing::ReceiptGenerationRequestV2>(GetDocumentId());
  // A representation shared by several receipts names, each time, the
  // power of attorney of the receipt being generated.
  representation->SetPowerOfAttorney(GetPowerOfAttorneyToAttach());
  representation->WriteRequest(&request);
  // The service's answer replaces whatever out held; SettleContent then checks it for emptiness.
  out = GetContext()->GenerateReceiptXml(std::move(request));
}

ReceiptCollectionAttachment::ReceiptCollectionAttachment(document::DocumentId document,
                                                         std::list<std::shared_ptr<ReceiptAttachment>> receipts)
    : PatchAttachment(std::move(document)), receipts(std::move(receipts)) {}

std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> ReceiptCollectionAttachment::GetPowerOfAttorneyToAttach()
    const {
  // Returns the first receipt's pointer itself, so it is the object every receipt holds after a
  // shared SetPowerOfAttorneyToAttach, but it may differ from later receipts otherwise.
  if (receipts.empty()) return NoPowerOfAttorney();
  return receipts.front()->GetPowerOfAttorneyToAttach();
}

void ReceiptCollectionAttachment::SetPowerOfAttorneyToAttach(
    std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney) {
  // A non-null pointer leaves all receipts pointing at one object, so a later change to it is seen
  // by each.
  for (const auto& receipt : receipts) receipt->SetPowerOfAttorneyToAttach(powerOfAttorney);
}

void ReceiptCollectionAttachment::ToProto(events::MessagePatchToPost* patch) {
  // Receipts are settled and appended one by one, so if one throws, the elements of the receipts
  // before it stay in the patch.
  for (const auto& receipt : receipts) receipt->ToProto(patch);
}

SignatureRejectionAttachment::SignatureRejectionAttachment(std::shared_ptr<api::BoxContext> context,
                                                           document::DocumentId entity, bool isTest)
    : PatchAttachment(std::move(entity)),
      SignableAttachment(std::move(context), isTest, NoPowerOfAttorney()),
      WithContentRepresentation(
          std::make_shared<representation::SignatureRejectionContentRepresentation>(*GetContext())) {}

void SignatureRejectionAttachment::ToProto(events::MessagePatchToPost* patch) {
  SettleContent(*this);
  WriteReply(*this, patch->add_xmlsignaturerejections());
}

void SignatureRejectionAttachment::GenerateContent(std::vector<std::byte>& out) {
  const auto& representation = GetRepresentation();
  if (!representation) NoRepresentation();
  auto request = RequestFor<invoicing::SignatureRejectionGenerationRequestV2>(GetDocumentId());
  representation->SetPowerOfAttorney(GetPowerOfAttorneyToAttach());
  representation->WriteRequest(&request);
  out = GetContext()->GenerateSignatureRejectionXml(std::move(request));
}

CorrectionRequestAttachment::CorrectionRequestAttachment(std::shared_ptr<api::BoxContext> context,
                                                         document::DocumentId entity, bool isTest)
    : PatchAttachment(std::move(entity)),
      SignableAttachment(std::move(context), isTest, NoPowerOfAttorney()),
      WithContentRepresentation(
          std::make_shared<representation::InvoiceCorrectionRequestContentRepresentation>(*GetContext())) {}

void CorrectionRequestAttachment::ToProto(events::MessagePatchToPost* patch) {
  SettleContent(*this);
  WriteReply(*this, patch->add_correctionrequests());
}

void CorrectionRequestAttachment::GenerateContent(std::vector<std::byte>& out) {
  const auto& representation = GetRepresentation();
  if (!representation) NoRepresentation();
  auto request = RequestFor<invoicing::InvoiceCorrectionRequestGenerationRequestV2>(GetDocumentId());
  representation->SetPowerOfAttorney(GetPowerOfAttorneyToAttach());
  representation->WriteRequest(&request);
  out = GetContext()->GenerateInvoiceCorrectionRequestXml(std::move(request));
}

RevocationRequestAttachment::RevocationRequestAttachment(std::shared_ptr<api::BoxContext> context,
                                                         document::DocumentId entity, bool isTest)
    : PatchAttachment(std::move(entity)),
      SignableAttachment(std::move(context), isTest, NoPowerOfAttorney()),
      WithContentRepresentation(std::make_shared<representation::RevocationRequestContentRepresentation>()) {}

void RevocationRequestAttachment::ToProto(events::MessagePatchToPost* patch) {
  SettleContent(*this);
  WriteReply(*this, patch->add_revocationrequests());
}

// No power of attorney goes into the generated request: the one to attach
// only accompanies the signature.
void RevocationRequestAttachment::GenerateContent(std::vector<std::byte>& out) {
  const auto& representation = GetRepresentation();
  if (!representation) NoRepresentation();
  // Unlike the other replies, the representation fills a RevocationRequestInfo and the document id
  // goes to the context separately, not through RequestFor.
  invoicing::RevocationRequestInfo info;
  representation->ToProto(info);
  out = GetContext()->GenerateRevocationRequestXml(std::move(info), GetDocumentId());
}

std::vector<std::shared_ptr<message::Entity>> FindReceiptTargets(const std::shared_ptr<message::EntitiesTree>& message,
                                                                 const document::Document& document) {
  std::vector<std::shared_ptr<message::Entity>> targets;
  // A missing message or root yields no targets instead of a failure.
  if (!message || !message->GetRoot()) return targets;
  const auto& root = message->GetRoot();
  const auto add = [&targets](const std::shared_ptr<message::Entity>& entity) {
    if (entity) targets.push_back(entity);
  };
  // For a sender that needs both, targets come out as the correction-request attachment, then the
  // attachment of type kTitle, then the invoice confirmation if that is due as well.
  switch (document.GetParticipantRole()) {
    case document::Document::kRoleSender:
      if (document.GetAmendmentRequestMetadata().NeedsReceipt()) add(root->FindAttachment(kInvoiceCorrectionRequest));
      if (document.GetSenderReceiptMetadata().NeedsReceipt()) add(root->FindAttachment(kTitle));
      break;
    case document::Document::kRoleRecipient: {
      const auto& recipient = document.GetRecipientReceiptMetadata();
      // The confirmation is optional; an absent one asks for no receipt.
      if (const auto& confirmation = recipient.GetConfirmation(); confirmation && confirmation->NeedsReceipt())
        add(message::FindReceiptConfirmation(message));
      // The root entity itself is answered when the recipient owes a receipt.
      if (recipient.NeedsReceipt()) add(root);
      break;
    }
    default:
      // Any other role gets no receipts at all, not even for the invoice confirmation below.
      return targets;
  }
  // Shared by both roles and always appended last.
  if (document.GetConfirmationMetadata().NeedsReceipt()) add(message::FindInvoiceConfirmation(message));
  return targets;
}

std::list<std::shared_ptr<ReceiptAttachment>> CreateReceipts(
    document::Document& document, std::shared_ptr<api::BoxContext> context,
    std::shared_ptr<representation::ReceiptContentRepresentation> representation,
    const api::BoxOperations& operations) {
  std::list<std::shared_ptr<ReceiptAttachment>> receipts;
  // Checked first, so a document needing nothing skips fetching its message.
  if (!document.NeedReceipts()) return receipts;
  const auto message = operations.GetDocumentMessage(document, false);
  for (const auto& entity : FindReceiptTargets(message, document)) {
    // A null representation makes each receipt build its own, with a technological signer.
    if (representation)
      receipts.push_back(
          std::make_shared<ReceiptAttachment>(context, entity->GetDocumentId(), document.IsTest(), representation));
    else
      receipts.push_back(std::make_shared<ReceiptAttachment>(context, entity->GetDocumentId(), document.IsTest()));
  }
  return receipts;
}

}  // namespace core::zendra::posting::attachment
