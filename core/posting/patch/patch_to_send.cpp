#include "core/posting/patch/patch_to_send.h"

#include <exception>
#include <typeinfo>

#include "core/api/document/document.h"
#include "core/posting/attachment/reply_attachments.h"
#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/attachment/signature_attachment.h"
#include "core/posting/patch/receipts_sender.h"
#include "core/posting/patch/reply_creators.h"
#include "core/posting/patch/resolution_creators.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "foundation/zn1cutils/encoding.h"

namespace core::zendra::patch {

namespace {

// A creator, sender or item kind that this build does not have yet: the
// action fails, naming it, instead of doing part of its work.
[[noreturn]] void NotBuilt(const char* what) {
  throw utils::exception::Exception(addin::errors::E_NOT_IMPLEMETED, what);
}

constexpr int kSender = 1;

}  // namespace

PatchToSend::PatchToSend(const char* messageId, std::size_t size, std::shared_ptr<api::BoxContext> context)
    : context(std::move(context)), messageId(messageId, size) {}

template <class Creator>
PatchToSend::Items PatchToSend::AddItemsWith(const document::DocumentSet& documents) {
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
      const auto& first = **documents.begin();
      if (first.GetParticipantRole() != kSender) return AddItemsWith<InboundDocumentSignatureCreator>(documents);
      NotBuilt(first.IsDraft() ? "DraftSignatureCreator" : "DelaySendSignatureCreator");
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

// The draft sender comes first (it is not in this build, so a patch that
// needs it fails before anything is posted), then the message patch, and the
// receipts sender last: it posts to the state the message patch produced.
DocumentList PatchToSend::SendItems() {
  for (const auto& item : items) {
    const std::size_t kind = item->GetContent().index();
    if (kind == 3 || kind == 4) NotBuilt("DraftPatchSender");
  }
  PatchSender patchSender(messageId, context);
  ReceiptsSender receiptsSender(context);
  for (IPatchSender* sender : {static_cast<IPatchSender*>(&patchSender), static_cast<IPatchSender*>(&receiptsSender)}) {
    for (const auto& item : items) sender->Add(item->GetContent());
    sender->Send();
  }
  return {};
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
                         std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney)
    : context(std::move(context)), patch(std::make_shared<posting::MessagePatchToPost>(std::move(messageId))) {
  patch->SetPowerOfAttorneyToAttach(std::move(powerOfAttorney));
}

void PatchSender::Add(PatchContent content) {
  switch (content.index()) {
    case 0:
      entities.push_back(std::get<0>(content));
      return;
    case 1:
      entities.push_back(std::get<1>(content));
      return;
    case 2:
      NotBuilt("DelayedDocumentContentPatch");
    case 3:
    case 4:
      return;
    case 5:
      // An empty collection writes nothing; kept, it would make an empty
      // patch look like one to post.
      if (!std::get<5>(content)->IsEmpty()) entities.push_back(std::get<5>(content));
      return;
    case 6:
      NotBuilt("UniversalBuyerTitleAttachment");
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
      throw std::bad_variant_access();
  }
}

void PatchSender::Send() {
  patch->Attachments.splice(patch->Attachments.end(), entities);
  posting::PostMessagePatch(context, patch);
}

}  // namespace core::zendra::patch
