#include "core/posting/document/document_context.h"

#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "core/api/info/authorized_context_info.h"
#include "core/domain/message/entity.h"
#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/message_patch_to_post.h"
#include "crypto/cms.h"

namespace core::zendra::document {

namespace {

constexpr int kSenderSignatureUnchecked = 2;
constexpr int kSenderTitle = 0;

}  // namespace

DocumentContext::DocumentContext(std::shared_ptr<api::BoxContext> context)
    : context(context), operations(std::move(context)) {}

std::unordered_set<DocumentId> DocumentContext::VerifySenderSignatures(const std::string& messageId,
                                                                       const std::list<DocumentPtr>& documents) {
  auto patch = std::make_shared<posting::MessagePatchToPost>(messageId);
  std::unordered_set<DocumentId> failed;
  const api::BoxOperations boxOperations(context);
  for (const auto& document : documents) {
    // A login session holds no key to decrypt with.
    if (context->GetAuthenticateType() != api::info::AuthorizedContextInfo::kCertificate) continue;
    if (!document->IsEncryptedContent()) continue;
    if (document->GetSenderSignatureStatus() != kSenderSignatureUnchecked) continue;
    if (document->GetParticipantRole() != Document::kRoleRecipient) continue;

    const auto signature = operations.GetSignatureEntity(document, kSenderTitle, false);
    if (!signature) continue;
    const auto signedEntity = signature->GetParent();
    if (!signedEntity) continue;

    const auto encrypted = boxOperations.GetEntityContent(*signedEntity);
    const auto content = context->DecryptWithCertificate(encrypted.data(), encrypted.size());
    const auto detached = boxOperations.GetEntityContent(*signature);
    const bool valid =
        utils::crypto::VerifyDetachedSignature(std::vector<std::byte>(detached.begin(), detached.end()), content);

    patch->AddSignatureVerification(signedEntity->GetDocumentId(), valid);
    if (!valid) failed.insert(document->GetDocumentId());
  }
  posting::PostMessagePatch(context, std::move(patch));
  return failed;
}

std::map<std::string, MessageDocuments> GroupDocumentsByMessage(const std::list<std::shared_ptr<Document>>& documents) {
  std::map<std::string, MessageDocuments> groups;
  for (const auto& document : documents) {
    const auto& messageId = document->GetDocumentId().messageId;
    auto found = groups.find(messageId);
    if (found == groups.end()) found = groups.emplace(messageId, MessageDocuments{messageId, {}}).first;
    found->second.Documents.insert(document);
  }
  return groups;
}

}  // namespace core::zendra::document
