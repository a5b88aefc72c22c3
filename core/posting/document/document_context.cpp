/*
 * Checks the sender's detached signature over decrypted content for received documents, and sends
 * the receipts their messages still need. SendReceipts splits the documents with
 * GroupDocumentsByMessage and runs SendMessageReceipts for each message on the pool. Each of those
 * calls first runs VerifySenderSignatures and leaves every document whose signature failed out of
 * the receipt patch. It then returns only its own send failure, and SendReceipts merges these
 * results.
 */
#include "core/posting/document/document_context.h"

#include <future>
#include <utility>
#include <variant>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "core/api/info/authorized_context_info.h"
#include "core/domain/message/entity.h"
#include "core/posting/attachment/reply_attachments.h"
#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/message_patch_to_post.h"
#include "core/posting/patch/patch_to_send.h"
#include "core/posting/patch/reply_creators.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "crypto/cms.h"
#include "foundation/core/utils/run_async.h"

namespace core::zendra::document {

namespace {

// Only documents whose sender signature status equals this value are checked.
constexpr int kSenderSignatureUnchecked = 2;
// Title index given to GetSignatureEntity, so the signature checked is the one at title index 0.
constexpr int kSenderTitle = 0;

}  // namespace

DocumentContext::DocumentContext(std::shared_ptr<api::BoxContext> context)
    : context(context), operations(std::move(context)) {}

std::unordered_set<DocumentId> DocumentContext::VerifySenderSignatures(const std::string& messageId,
                                                                       const std::list<DocumentPtr>& documents) {
  // One patch gathers every result and is posted after the loop, even when no document qualified.
  auto patch = std::make_shared<posting::MessagePatchToPost>(messageId);
  std::unordered_set<DocumentId> failed;
  const api::BoxOperations boxOperations(context);
  for (const auto& document : documents) {
    // A login session holds no key to decrypt with.
    if (context->GetAuthenticateType() != api::info::AuthorizedContextInfo::kCertificate) continue;
    if (!document->IsEncryptedContent()) continue;
    if (document->GetSenderSignatureStatus() != kSenderSignatureUnchecked) continue;
    if (document->GetParticipantRole() != Document::kRoleRecipient) continue;

    // The signature entity's parent is the entity it signs, and that entity's stored content is
    // the encrypted bytes.
    const auto signature = operations.GetSignatureEntity(document, kSenderTitle, false);
    if (!signature) continue;
    const auto signedEntity = signature->GetParent();
    if (!signedEntity) continue;

    const auto encrypted = boxOperations.GetEntityContent(*signedEntity);
    const auto content = context->DecryptWithCertificate(encrypted.data(), encrypted.size());
    const auto detached = boxOperations.GetEntityContent(*signature);
    // The signature is checked over the decrypted bytes, not over the bytes the service stores.
    const bool valid =
        utils::crypto::VerifyDetachedSignature(std::vector<std::byte>(detached.begin(), detached.end()), content);

    patch->AddSignatureVerification(signedEntity->GetDocumentId(), valid);
    if (!valid) failed.insert(document->GetDocumentId());
  }
  posting::PostMessagePatch(context, std::move(patch));
  return failed;
}

DocumentContext::ReceiptFailures DocumentContext::SendMessageReceipts(
    const std::string& messageId, std::list<DocumentPtr> documents,
    std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney, std::size_t* receiptsAdded) {
  patch::ReceiptsCreator creator(context);
  patch::PatchSender sender(messageId, context);
  // A failure of the check is thrown from here, before any receipt is made or sent.
  const auto failed = DocumentContext(context).VerifySenderSignatures(messageId, documents);
  std::size_t receipts = 0;
  for (const auto& document : documents) {
    if (failed.count(document->GetDocumentId())) continue;
    const auto item = creator.MakePatchItem(document);
    if (!item) continue;
    // The receipts creator makes nothing else: another kind is a fault.
    const auto& collection = std::get<std::shared_ptr<posting::attachment::ReceiptCollectionAttachment>>(
        item->GetContent());
    collection->SetPowerOfAttorneyToAttach(powerOfAttorney);
    // Counted before the send: with one receipt on one document and two on another, receiptsAdded
    // becomes 3 even if the send then fails.
    receipts += collection->GetReceipts().size();
    sender.Add(item->GetContent());
  }
  if (receiptsAdded) *receiptsAdded = receipts;
  try {
    sender.Send();
  } catch (...) {
    // Only the send's own failure becomes an entry, keyed by the message id.
    return {{messageId, std::current_exception()}};
  }
  return {};
}

DocumentContext::ReceiptFailures DocumentContext::SendReceipts(
    const std::list<DocumentPtr>& documents,
    std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney) {
  std::list<std::future<ReceiptFailures>> tasks;
  for (const auto& [messageId, group] : GroupDocumentsByMessage(documents)) {
    std::list<DocumentPtr> list(group.Documents.begin(), group.Documents.end());
    // Each task owns what it uses: the pool's futures do not wait for it.
    tasks.push_back(utils::RunAsync(
        [context = context, messageId = messageId, list = std::move(list), powerOfAttorney]() mutable {
          return DocumentContext(std::move(context)).SendMessageReceipts(messageId, std::move(list), powerOfAttorney);
        }));
  }
  // A failure of one message is thrown only after every message has ended.
  for (auto& task : tasks) task.wait();
  ReceiptFailures failures;
  // Each task reports at most its own message id, so no key repeats and merge moves every entry.
  for (auto& task : tasks) failures.merge(task.get());
  return failures;
}

std::map<std::string, MessageDocuments> GroupDocumentsByMessage(const std::list<std::shared_ptr<Document>>& documents) {
  std::map<std::string, MessageDocuments> groups;
  for (const auto& document : documents) {
    const auto& messageId = document->GetDocumentId().messageId;
    auto found = groups.find(messageId);
    // The first document with a message id opens its group, and later documents with that id join
    // it; a document the set already holds is not added again.
    if (found == groups.end()) found = groups.emplace(messageId, MessageDocuments{messageId, {}}).first;
    found->second.Documents.insert(document);
  }
  return groups;
}

}  // namespace core::zendra::document
