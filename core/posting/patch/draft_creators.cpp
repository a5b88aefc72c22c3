/*
 * Chooses the patch item that carries the sender's own signature, for delayed documents and for
 * draft documents. Document types that support content patching get a content-patch attachment;
 * other types get a signature. The delayed-send creator acts only when the document awaits this
 * box as sender. It delegates to the inbound signature creator and keeps only a plain signature.
 */
#include "core/posting/patch/draft_creators.h"

#include <utility>

#include "core/api/document/document.h"
#include "core/posting/attachment/content_patch_attachments.h"
#include "core/posting/attachment/draft_signature_attachment.h"
#include "core/posting/attachment/signature_attachment.h"

namespace core::zendra::patch {

using document::Document;
using posting::attachment::DelayedDocumentContentPatch;
using posting::attachment::DraftContentPatchAttachment;
using posting::attachment::DraftSignatureAttachment;
using posting::attachment::SignatureAttachment;

DelaySendSignatureCreator::DelaySendSignatureCreator(std::shared_ptr<api::BoxContext> context)
    : IPatchItemCreator(context), signatureCreator(std::move(context)) {}

std::optional<PatchContent> DelaySendSignatureCreator::Create(const std::shared_ptr<Document>& document) {
  // Both the awaited signer and the participant must be the sender; otherwise no item is made.
  if (document->GetAwaitedSignerRole() != Document::kRoleSender ||
      document->GetParticipantRole() != Document::kRoleSender)
    return std::nullopt;
  if (document->GetTypeInfo().SupportsContentPatching())
    return std::make_shared<DelayedDocumentContentPatch>(GetBoxContext(), *document);
  // Any other alternative the inbound creator returns, or none, yields no item.
  auto made = signatureCreator.Create(document);
  // Only a plain signature signs a delayed document.
  if (made && std::holds_alternative<std::shared_ptr<SignatureAttachment>>(*made)) return made;
  return std::nullopt;
}

std::optional<PatchContent> DraftSignatureCreator::Create(const std::shared_ptr<Document>& document) {
  // No role check here: every draft document gets an item.
  if (document->GetTypeInfo().SupportsContentPatching())
    return std::make_shared<DraftContentPatchAttachment>(GetBoxContext(), *document);
  return std::make_shared<DraftSignatureAttachment>(GetBoxContext(), *document);
}

}  // namespace core::zendra::patch
