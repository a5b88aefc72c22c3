/*
 * Sends a draft with the sender's signatures and returns the resulting documents. Content patches
 * are first sent to PrepareDocumentsToSign, and the service's prepared contents are matched to
 * them by position. Each match becomes a DraftSignatureAttachment appended after the given
 * signatures. The DraftToSend request is then posted under an id from the shared
 * OperationIdKeeper. Its fingerprint has the signatures cleared and the signed bytes added in
 * their place. DraftPatchSender collects items by variant index and sends them all in one Send.
 */
#include "core/posting/patch/draft_senders.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/domain/box/box.h"
#include "core/domain/message/message.h"
#include "core/posting/attachment/content_patch_attachments.h"
#include "core/posting/attachment/draft_signature_attachment.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::posting {

namespace events = Zendra::Api::Proto::Events;

namespace {

template <typename Patches>
events::PrepareDocumentsToSignResponse Prepare(const std::shared_ptr<api::BoxContext>& context,
                                               const Patches& patches) {
  // No patches means no request and an empty response.
  if (patches.empty()) return {};
  events::PrepareDocumentsToSignRequest request;
  request.set_boxid(context->GetBox()->GetBoxId().Text());
  // The patches append their parts in list order. MatchPrepared relies on the response keeping
  // that order.
  for (const auto& patch : patches) patch->ToProto(&request);
  return context->PrepareDocumentsToSign(std::move(request));
}

[[noreturn]] void NotPrepared(const document::DocumentId& id) {
  throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR,
                                    "PrepareDocumentsToSign: no prepared content for " + id.ToString());
}

}  // namespace

events::PrepareDocumentsToSignResponse PrepareDocumentsToSign(
    const std::shared_ptr<api::BoxContext>& context,
    const std::list<std::shared_ptr<attachment::DelayedDocumentContentPatch>>& patches) {
  return Prepare(context, patches);
}

events::PrepareDocumentsToSignResponse PrepareDocumentsToSign(
    const std::shared_ptr<api::BoxContext>& context,
    const std::vector<std::shared_ptr<attachment::DraftContentPatchAttachment>>& patches) {
  return Prepare(context, patches);
}

// The i-th prepared content must belong to the i-th patch. Too few contents, a content without
// content or id, or an id mismatch throws for that patch. Surplus contents throw naming the first
// extra one: with 2 patches and 3 contents, index ends at 2 and content 2's id is reported. The
// pointers refer into `response` and are valid only while it lives.
template <typename Patches>
std::vector<const events::DocumentPatchedContent*> MatchPrepared(const events::PrepareDocumentsToSignResponse& response,
                                                                 const Patches& patches) {
  std::vector<const events::DocumentPatchedContent*> matched;
  int index = 0;
  for (const auto& patch : patches) {
    if (index >= response.documentpatchedcontents_size()) NotPrepared(patch->GetDocumentId());
    const auto& prepared = response.documentpatchedcontents(index++);
    if (!prepared.has_content() || !prepared.has_documentid() ||
        !(document::DocumentId(prepared.documentid()) == patch->GetDocumentId()))
      NotPrepared(patch->GetDocumentId());
    matched.push_back(&prepared);
  }
  if (index != response.documentpatchedcontents_size())
    NotPrepared(document::DocumentId(response.documentpatchedcontents(index).documentid()));
  return matched;
}

// The template is defined only in this file, so the two list types used by callers are
// instantiated here.
template std::vector<const events::DocumentPatchedContent*> MatchPrepared(
    const events::PrepareDocumentsToSignResponse&, const std::list<std::shared_ptr<attachment::DelayedDocumentContentPatch>>&);
template std::vector<const events::DocumentPatchedContent*> MatchPrepared(
    const events::PrepareDocumentsToSignResponse&,
    const std::vector<std::shared_ptr<attachment::DraftContentPatchAttachment>>&);

}  // namespace core::zendra::posting

namespace core::zendra::patch {

namespace events = Zendra::Api::Proto::Events;
using posting::attachment::DraftContentPatchAttachment;
using posting::attachment::DraftSignatureAttachment;

namespace {

// Signatures are new at every send; the bytes they sign stand for them.
std::string Fingerprint(events::DraftToSend draft,
                        const std::vector<std::shared_ptr<DraftSignatureAttachment>>& signatures) {
  for (auto& signature : *draft.mutable_documentsignatures()) signature.clear_signature();
  posting::PostFingerprint fingerprint;
  fingerprint.Add(draft);
  for (const auto& signature : signatures) fingerprint.Add(signature->GetContentBytes());
  return fingerprint.Finish();
}

}  // namespace

DraftSender::DraftSender(std::shared_ptr<api::BoxContext> context,
                         std::shared_ptr<posting::OperationIdKeeper> operationIds)
    : context(context), operations(std::move(context)), operationIds(std::move(operationIds)) {}

DocumentList DraftSender::Send(const std::vector<std::shared_ptr<DraftContentPatchAttachment>>& patches,
                               std::vector<std::shared_ptr<DraftSignatureAttachment>> signatures) {
  // Nothing to send: no request goes out and the keeper is not touched.
  if (patches.empty() && signatures.empty()) return {};
  if (!patches.empty()) {
    // Preparation runs outside the keeper, so every Send, a repeat included, prepares again.
    const auto response = posting::PrepareDocumentsToSign(context, patches);
    const auto prepared = posting::MatchPrepared(response, patches);
    // MatchPrepared returns one entry per patch in order, so prepared[i] pairs with patches[i].
    for (std::size_t i = 0; i < prepared.size(); ++i)
      signatures.push_back(std::make_shared<DraftSignatureAttachment>(context, *prepared[i], *patches[i]));
  }
  events::DraftToSend draft;
  // The draft and its recipient are those of the first content patch, else
  // of the first signature.
  const auto& draftId = patches.empty() ? signatures.front()->GetDocumentId() : patches.front()->GetDocumentId();
  const auto& toBoxId = patches.empty() ? signatures.front()->GetToBoxId() : patches.front()->GetToBoxId();
  draft.set_draftid(draftId.messageId);
  if (toBoxId) draft.set_toboxid(toBoxId->Text());
  for (const auto& signature : signatures) signature->ToProto(&draft);
  std::shared_ptr<message::Message> sent;
  operationIds->Post(Fingerprint(draft, signatures),
                     [&](const std::string& operationId) { sent = context->SendDraft(std::move(draft), operationId); });
  // An empty list is returned only when SendDraft returned no message.
  return sent ? operations.MakeDocuments(*sent) : DocumentList{};
}

DraftPatchSender::DraftPatchSender(std::shared_ptr<api::BoxContext> context,
                                   std::shared_ptr<posting::OperationIdKeeper> operationIds)
    : context(context), sender(std::move(context), std::move(operationIds)) {}

void DraftPatchSender::Add(PatchContent content) {
  // Only index 3 (content patch) and index 4 (draft signature) are kept; other alternatives are
  // dropped.
  if (content.index() == 3) contentPatches.push_back(std::get<3>(content));
  if (content.index() == 4) signatures.push_back(std::get<4>(content));
}

// The signatures are moved out and the content patches are kept. The result replaces `documents`.
void DraftPatchSender::Send() { documents = sender.Send(contentPatches, std::move(signatures)); }

}  // namespace core::zendra::patch
