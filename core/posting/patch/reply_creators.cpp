/*
 * Builds the reply patch contents for a document. Each Create method reads the document's
 * direction and statuses, and the workflow participant setting from the box context, then returns
 * a PatchContent or std::nullopt. Signatures go through the Signature helper, which wraps a
 * SignatureAttachment for a given entity id. Creators that hold a BoxOperations use it to read the
 * document's message, either to find the title entity or to find a pending revocation request.
 * RevocationCreator and RevocationRejectionCreator act on that same pending request: the first
 * accepts it by signing, the second refuses it.
 */
#include "core/posting/patch/reply_creators.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/domain/document/metadata/receipt_metadata.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/entity_selectors.h"
#include "core/posting/attachment/buyer_title_attachment.h"
#include "core/posting/attachment/reply_attachments.h"
#include "core/posting/attachment/signature_attachment.h"
#include "core/posting/reply_representations.h"
#include "core/posting/technological_signer.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace core::zendra::patch {

using document::Document;
using posting::attachment::CorrectionRequestAttachment;
using posting::attachment::ReceiptCollectionAttachment;
using posting::attachment::RevocationRequestAttachment;
using posting::attachment::SignatureAttachment;
using posting::attachment::SignatureRejectionAttachment;
using posting::attachment::UniversalBuyerTitleAttachment;

namespace {

constexpr int kInbound = 1;
constexpr int kOutbound = 2;
constexpr int kInternal = 3;
constexpr int kTemplateMessage = 3;
constexpr int kRequestsMyRevocation = 3;

// Reads responsebehavior from the participant setting for the document's workflow and the given
// role. The creators below branch on its values 0 to 3.
int GetParticipantResponseBehavior(const Document& document, int role, api::BoxContext& context) {
  return context.GetWorkflowParticipantSetting(document.GetWorkflowId(), role).responsebehavior();
}

// The entity may be the document itself, its title or a revocation request; isTest is always
// passed on from the document.
PatchContent Signature(const std::shared_ptr<api::BoxContext>& context, document::DocumentId entity, bool isTest) {
  return std::make_shared<SignatureAttachment>(context, std::move(entity), isTest);
}

// The document's entity, or its title (index 1); empty when the message no
// longer holds the document.
std::shared_ptr<message::Entity> ContentEntity(const api::BoxOperations& operations, Document& document,
                                               int titleIndex) {
  return message::SelectContentEntity(operations.GetDocumentMessage(document, false), titleIndex);
}

// The counteragent's revocation request still waiting for this box's answer.
std::shared_ptr<message::Entity> PendingRevocationRequest(const api::BoxOperations& operations, Document& document) {
  // Without status kRequestsMyRevocation the message is never read, so no request is looked up.
  if (document.GetRevocationStatus() != kRequestsMyRevocation) return nullptr;
  return message::FindPendingRevocationRequest(operations.GetDocumentMessage(document, false));
}

// Whether this box may ask to revoke the document in its current state.
bool MayRequestRevocation(const api::BoxOperations& operations, api::BoxContext& context, Document& document) {
  const int direction = document.GetDirection();
  // Internal documents never get a revocation request.
  if (direction == kInternal) return false;
  // Revocation statuses 0, 2, 3 and 4 rule a request out. Status 3 is kRequestsMyRevocation, so
  // when a counterparty request is pending, RevocationCreator falls through to signing that
  // request.
  switch (document.GetRevocationStatus()) {
    case 0:
    case 2:
    case 3:
    case 4:
      return false;
    default:
      break;
  }
  const int senderSignature = document.GetSenderSignatureStatus();
  // Sender signature statuses 1 and 4 block the request.
  if (senderSignature == 1 || senderSignature == 4) return false;
  // Proxy signature status 2 allows it only for outbound documents; statuses 4 and 5 block it; any
  // other status goes on.
  switch (document.GetProxySignatureStatus()) {
    case 2:
      if (direction != kOutbound) return false;
      break;
    case 4:
    case 5:
      return false;
    default:
      break;
  }
  // The recipient response status decides last: 2 allows only outbound documents, 4 blocks, 5
  // depends on role and workflow, and any other status allows.
  switch (document.GetRecipientResponseStatus()) {
    case 2:
      return direction == kOutbound;
    case 4:
      return false;
    case 5: {
      // At status 5 a proxy participant may always ask, without the workflow being read.
      if (document.GetParticipantRole() == Document::kRoleProxy) return true;
      switch (GetParticipantResponseBehavior(document, Document::kRoleRecipient, context)) {
        case 1:
        case 2:
          return false;
        case 3: {
          // Behavior 3: allowed unless the document's entity demands a recipient signature. A
          // missing entity allows it.
          const auto entity = ContentEntity(operations, document, 0);
          return !(entity && entity->Proto().needrecipientsignature());
        }
        default:
          // Behaviors 0 and above 3 throw out of RevocationCreator::Create instead of yielding
          // nullopt.
          throw utils::exception::Exception(addin::errors::E_UNSUPPORTED_ENUM_VALUE);
      }
    }
    default:
      return true;
  }
}

}  // namespace

// The base is always initialized before members, so operations takes the context the base stored,
// not the moved-from parameter.
ReceiptsCreator::ReceiptsCreator(std::shared_ptr<api::BoxContext> context)
    : IPatchItemCreator(std::move(context)), operations(GetBoxContext()) {}

std::optional<PatchContent> ReceiptsCreator::Create(const std::shared_ptr<Document>& document) {
  // This is the only nullopt: past it a collection is returned even when it holds no receipts.
  if (!document->NeedReceipts()) return std::nullopt;
  auto context = GetBoxContext();
  auto representation = std::make_shared<content::representation::ReceiptContentRepresentation>(
      std::make_unique<content::representation::TechnologicalSigner>(*context));
  auto receipts = posting::attachment::CreateReceipts(*document, context, std::move(representation), operations);
  // The document's own id, also for an empty collection: the receipts
  // sender reads the document again by it.
  return PatchContent(std::make_shared<ReceiptCollectionAttachment>(document->GetDocumentId(), std::move(receipts)));
}

InboundDocumentSignatureCreator::InboundDocumentSignatureCreator(std::shared_ptr<api::BoxContext> context)
    : IPatchItemCreator(std::move(context)), operations(GetBoxContext()) {}

std::optional<PatchContent> InboundDocumentSignatureCreator::Create(const std::shared_ptr<Document>& document) {
  auto context = GetBoxContext();
  // Sender or proxy signs the document itself, the recipient's reply depends on the workflow
  // behavior, and any other awaited role gets nothing.
  switch (document->GetAwaitedSignerRole()) {
    case Document::kRoleSender:
    case Document::kRoleProxy:
      return Signature(context, document->GetDocumentId(), document->IsTest());
    case Document::kRoleRecipient:
      switch (GetParticipantResponseBehavior(*document, Document::kRoleRecipient, *context)) {
        case 1: {
          // Behavior 1: a template message whose type supports a template recipient title signs
          // the title entity, if the message still holds one. Otherwise a buyer title is built
          // from the document.
          if (document->GetMessageType() == kTemplateMessage &&
              document->GetTypeInfo().SupportsTemplateRecipientTitle()) {
            if (const auto title = ContentEntity(operations, *document, 1))
              return Signature(context, title->GetDocumentId(), document->IsTest());
          }
          return PatchContent(std::make_shared<UniversalBuyerTitleAttachment>(context, *document));
        }
        case 2:
        case 3:
          return Signature(context, document->GetDocumentId(), document->IsTest());
        default:
          // Behavior 0 and values above 3 give no item.
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

std::optional<PatchContent> DocumentRejectionCreator::Create(const std::shared_ptr<Document>& document) {
  const int role = document->GetAwaitedSignerRole();
  // Only an awaited proxy or recipient can refuse.
  if (role != Document::kRoleProxy && role != Document::kRoleRecipient) return std::nullopt;
  auto context = GetBoxContext();
  // The setting read is that of the awaited role, so a proxy's refusal reads the proxy setting.
  // Only behavior 0 forbids it.
  if (GetParticipantResponseBehavior(*document, role, *context) == 0) return std::nullopt;
  return PatchContent(
      std::make_shared<SignatureRejectionAttachment>(context, document->GetDocumentId(), document->IsTest()));
}

std::optional<PatchContent> CorrectionRequestCreator::Create(const std::shared_ptr<Document>& document) {
  // The checks run in order: inbound only, then recipient response statuses 1, 2, 3, 5 or 6, then
  // no amendment already requested, then a type that supports correction requests.
  if (document->GetDirection() != kInbound) return std::nullopt;
  switch (document->GetRecipientResponseStatus()) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
      break;
    default:
      return std::nullopt;
  }
  if (document->GetAmendmentRequestMetadata().IsAmendmentRequested()) return std::nullopt;
  if (!document->GetTypeInfo().SupportsCorrectionRequest()) return std::nullopt;
  return PatchContent(
      std::make_shared<CorrectionRequestAttachment>(GetBoxContext(), document->GetDocumentId(), document->IsTest()));
}

RevocationCreator::RevocationCreator(std::shared_ptr<api::BoxContext> context)
    : IPatchItemCreator(std::move(context)), operations(GetBoxContext()) {}

std::optional<PatchContent> RevocationCreator::Create(const std::shared_ptr<Document>& document) {
  // MayRequestRevocation returns false at kRequestsMyRevocation, the only status at which a
  // pending request is sought, so at most one of the branches below applies.
  auto context = GetBoxContext();
  if (MayRequestRevocation(operations, *context, *document))
    return PatchContent(
        std::make_shared<RevocationRequestAttachment>(context, document->GetDocumentId(), document->IsTest()));
  // Signing the counterparty's pending request accepts it.
  if (const auto request = PendingRevocationRequest(operations, *document))
    return Signature(context, request->GetDocumentId(), document->IsTest());
  return std::nullopt;
}

RevocationRejectionCreator::RevocationRejectionCreator(std::shared_ptr<api::BoxContext> context)
    : IPatchItemCreator(std::move(context)), operations(GetBoxContext()) {}

std::optional<PatchContent> RevocationRejectionCreator::Create(const std::shared_ptr<Document>& document) {
  // This is the same pending request that RevocationCreator would sign, so the host may either
  // accept or refuse it.
  const auto request = PendingRevocationRequest(operations, *document);
  if (!request) return std::nullopt;
  return PatchContent(
      std::make_shared<SignatureRejectionAttachment>(GetBoxContext(), request->GetDocumentId(), document->IsTest()));
}

}  // namespace core::zendra::patch
