/*
 * Collects one message's patch items and posts them. AddItems picks a creator type from the
 * action, and for signing also from the first document's role and draft state. It keeps one cached
 * creator per type and appends only newly made items. Send runs three senders in turn over every
 * item, then reads again the flagged documents, and turns any exception into error text.
 * PatchSender prepares and signs the delayed content patches, then posts them with the other
 * attachments as one message patch.
 */
#include "core/posting/patch/patch_to_send.h"

#include <exception>
#include <typeinfo>

#include "core/api/document/document.h"
#include "core/posting/attachment/buyer_title_attachment.h"
#include "core/posting/attachment/reply_attachments.h"
#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/attachment/signature_attachment.h"
#include "core/posting/attachment/content_patch_attachments.h"
#include "core/posting/patch/draft_creators.h"
#include "core/posting/patch/draft_senders.h"
#include "core/posting/patch/receipts_sender.h"
#include "core/posting/patch/reply_creators.h"
#include "core/posting/patch/resolution_creators.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "foundation/zn1cutils/encoding.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::patch {

namespace {

constexpr int kSender = 1;

}  // namespace

// The id is copied from a pointer and a length, so it need not end with a null character.
PatchToSend::PatchToSend(const char* messageId, std::size_t size, std::shared_ptr<api::BoxContext> context)
    : context(std::move(context)), messageId(messageId, size) {}

template <class Creator>
PatchToSend::Items PatchToSend::AddItemsWith(const document::DocumentSet& documents) {
  // The creator class's type index keys the cache. Each creator type is therefore built once per
  // patch and keeps its items across AddItems calls.
  auto found = creators.find(std::type_index(typeid(Creator)));
  if (found == creators.end())
    found = creators.emplace(std::type_index(typeid(Creator)), std::make_unique<Creator>(context)).first;
  auto [all, made] = found->second.Create(documents);
  items.insert(items.end(), made.begin(), made.end());
  return std::move(all);
}

PatchToSend::Items PatchToSend::AddItems(const document::DocumentSet& documents, PatchAction action) {
  if (documents.empty()) return {};
  switch (static_cast<std::int32_t>(action)) {
    case 0:
      return AddItemsWith<ReceiptsCreator>(documents);
    case 1: {
      // Only the first document of the set chooses the signing creator. For example, with a role
      // other than kSender, every document goes to InboundDocumentSignatureCreator, even a draft.
      const auto& first = **documents.begin();
      if (first.GetParticipantRole() != kSender) return AddItemsWith<InboundDocumentSignatureCreator>(documents);
      if (first.IsDraft()) return AddItemsWith<DraftSignatureCreator>(documents);
      return AddItemsWith<DelaySendSignatureCreator>(documents);
    }
    case 2:
      return AddItemsWith<DocumentRejectionCreator>(documents);
    case 3:
      return AddItemsWith<CorrectionRequestCreator>(documents);
    case 4:
      return AddItemsWith<RevocationCreator>(documents);
    case 5:
      return AddItemsWith<RevocationRejectionCreator>(documents);
    case 6:
      return AddItemsWith<ResolutionApproveCreator>(documents);
    case 7:
      return AddItemsWith<ResolutionDisapproveCreator>(documents);
    case 8:
      return AddItemsWith<ApprovementRequestCreator>(documents);
    case 9:
      return AddItemsWith<SignatureRequestCreator>(documents);
    default:
      throw utils::exception::Exception(addin::errors::E_NOT_IMPLEMETED);
  }
}

std::pair<DocumentList, std::string> PatchToSend::Send() {
  DocumentList documents;
  std::string error;
  try {
    // If SendItems throws, nothing is spliced and the re-read is skipped. A failed patch therefore
    // returns only its error.
    documents.splice(documents.end(), SendItems());
    documents.splice(documents.end(), GetDocumentsAfterPatch());
  } catch (const utils::exception::Exception& failure) {
    error = zn1cutils::utf16_to_utf8(failure.Message());
  } catch (const std::exception& failure) {
    error = failure.what();
  } catch (...) {
    // Ending the whole send here would lose the results of patches that
    // were posted.
    error = "unknown exception";
  }
  return {std::move(documents), std::move(error)};
}

// The draft first, then the message patch, and the receipts sender last:
// each posts to the state the one before produced.
DocumentList PatchToSend::SendItems() {
  // The senders are built anew on each call, while the operation id keepers are members. A second
  // send of this patch therefore reuses the same keepers.
  DraftPatchSender draftSender(context, draftOperationIds);
  PatchSender patchSender(messageId, context, nullptr, patchOperationIds);
  ReceiptsSender receiptsSender(context);
  for (IPatchSender* sender : {static_cast<IPatchSender*>(&draftSender), static_cast<IPatchSender*>(&patchSender),
                               static_cast<IPatchSender*>(&receiptsSender)}) {
    // Every sender is offered every item and ignores the kinds it does not handle. A sender that
    // throws stops the ones after it.
    for (const auto& item : items) sender->Add(item->GetContent());
    sender->Send();
  }
  // Only the draft sender yields documents here, and Send appends the re-read ones after them.
  return draftSender.GetDocuments();
}

DocumentList PatchToSend::GetDocumentsAfterPatch() const {
  std::list<document::DocumentId> ids;
  for (const auto& item : items)
    if (item->GetDocumentAfterPatch()) ids.push_back(item->GetDocument()->GetDocumentId());
  if (ids.empty()) return {};
  return api::GetDocuments(context).GetByDocumentIds(ids, false, false);
}

PatchSender::PatchSender(std::string messageId, std::shared_ptr<api::BoxContext> context)
    : PatchSender(std::move(messageId), std::move(context), nullptr) {}

PatchSender::PatchSender(std::string messageId, std::shared_ptr<api::BoxContext> context,
                         std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney,
                         std::shared_ptr<posting::OperationIdKeeper> operationIds)
    : context(std::move(context)),
      patch(std::make_shared<posting::MessagePatchToPost>(std::move(messageId))),
      operationIds(std::move(operationIds)) {
  patch->SetPowerOfAttorneyToAttach(std::move(powerOfAttorney));
}

void PatchSender::Add(PatchContent content) {
  // Dispatch follows the PatchContent index order. Indexes 3 and 4 belong to the draft sender and
  // are dropped here.
  switch (content.index()) {
    case 0:
      entities.push_back(std::get<0>(content));
      return;
    case 1:
      entities.push_back(std::get<1>(content));
      return;
    case 2:
      delayedPatches.push_back(std::get<2>(content));
      return;
    case 3:
    case 4:
      return;
    case 5:
      // An empty collection writes nothing; kept, it would make an empty
      // patch look like one to post.
      if (!std::get<5>(content)->IsEmpty()) entities.push_back(std::get<5>(content));
      return;
    case 6:
      entities.push_back(std::get<6>(content));
      return;
    case 7:
      entities.push_back(std::get<7>(content));
      return;
    case 8:
      entities.push_back(std::get<8>(content));
      return;
    case 9:
      entities.push_back(std::get<9>(content));
      return;
    case 10:
      entities.push_back(std::get<10>(content));
      return;
    default:
      // A variant left valueless by an exception has no index in 0-10 and ends here.
      throw std::bad_variant_access();
  }
}

void PatchSender::Send() {
  if (!delayedPatches.empty()) {
    // Delayed content patches become signature attachments only at send time. The service prepares
    // them, and each prepared entry is paired with the delayed patch at the same position.
    const auto response = posting::PrepareDocumentsToSign(context, delayedPatches);
    auto delayed = delayedPatches.begin();
    for (const auto* prepared : posting::MatchPrepared(response, delayedPatches))
      entities.push_back(std::make_shared<posting::attachment::SignatureAttachment>(context, *prepared, **delayed++));
  }
  // The signatures made from delayed patches follow the earlier attachments, all in one patch
  // posted with this sender's operation id keeper.
  patch->Attachments.splice(patch->Attachments.end(), entities);
  posting::PostMessagePatch(context, patch, *operationIds);
}

}  // namespace core::zendra::patch
