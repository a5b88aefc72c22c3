/*
 * Answers questions about one document's entity tree by starting from RootOf and then searching
 * the root's attachments or a title's children. An empty tree or root yields nothing. The
 * selectors that return a reference give back either a reference held by the tree or the static
 * NoEntity, so the reference stays valid after the call. Parties are told apart by comparing a
 * signer box id with the recipient box, or with the box the message was read in.
 */
#include "core/domain/message/entity_selectors.h"

#include <cstdint>
#include <string>

#include "core/domain/box/box.h"
#include "core/domain/id/zendra_id.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/message_info.h"

namespace core::zendra::message {

namespace {

// This is an entity type, not an attachment type. It shares the value 2 with kInvoiceReceipt but
// is matched only through IsOfType and FindChild.
constexpr std::int32_t kSignature = 2;

constexpr std::int32_t kInvoiceReceipt = 2;
constexpr std::int32_t kInvoiceConfirmation = 3;
constexpr std::int32_t kInvoiceCorrectionRequest = 4;
constexpr std::int32_t kReceipt = 27;
constexpr std::int32_t kXmlSignatureRejection = 28;
constexpr std::int32_t kRevocationRequest = 29;
constexpr std::int32_t kTitle = 68;
constexpr std::int32_t kCancellation = 69;

// It is a function-local static, so returning it by const reference never dangles.
const std::shared_ptr<Entity>& NoEntity() {
  static const std::shared_ptr<Entity> empty;
  return empty;
}

// Box ids compare by their canonical text; a signer id that is not a GUID
// names no box.
bool IsBox(const std::string& signerBoxId, const id::BoxId& box) {
  // Building a BoxId from text that does not parse throws, and any exception counts as a mismatch,
  // so no selector throws.
  try {
    return id::BoxId(signerBoxId) == box;
  } catch (...) {
    return false;
  }
}

bool IsPartySignature(const Entity& signature) { return !signature.Proto().isapprovementsignature(); }

// The document's entity; empty when there is no tree, as when the message
// read for a document does not hold it.
const std::shared_ptr<Entity>& RootOf(const std::shared_ptr<EntitiesTree>& tree) {
  return tree ? tree->GetRoot() : NoEntity();
}

}  // namespace

const std::shared_ptr<Entity>& SelectContentEntity(const std::shared_ptr<EntitiesTree>& tree, int titleIndex) {
  const auto& root = RootOf(tree);
  if (!root) return NoEntity();
  switch (titleIndex) {
    case 0:
      return root;
    case 1:
      return root->FindAttachment(kTitle);
    default:
      return NoEntity();
  }
}

const std::shared_ptr<Entity>& FindInvoiceCorrectionRequest(const std::shared_ptr<EntitiesTree>& tree) {
  const auto& root = RootOf(tree);
  return root ? root->FindAttachment(kInvoiceCorrectionRequest) : NoEntity();
}

const std::shared_ptr<Entity>& FindSignatureRejection(const std::shared_ptr<EntitiesTree>& tree) {
  const auto& root = RootOf(tree);
  return root ? root->FindAttachment(kXmlSignatureRejection) : NoEntity();
}

const std::shared_ptr<Entity>& FindInvoiceConfirmation(const std::shared_ptr<EntitiesTree>& tree) {
  const auto& root = RootOf(tree);
  return root ? root->FindAttachment(kInvoiceConfirmation) : NoEntity();
}

const std::shared_ptr<Entity>& FindReceiptConfirmation(const std::shared_ptr<EntitiesTree>& tree) {
  const auto& root = RootOf(tree);
  if (!root) return NoEntity();
  const auto& receipt = root->HasAttachment(kInvoiceReceipt) ? root->FindAttachment(kInvoiceReceipt)
                                                             : root->FindAttachment(kReceipt);
  return receipt ? receipt->FindAttachment(kInvoiceConfirmation) : NoEntity();
}

std::shared_ptr<Entity> FindContentSignature(const std::shared_ptr<EntitiesTree>& tree, int titleIndex) {
  const auto& root = RootOf(tree);
  if (!root) return nullptr;
  const id::BoxId& recipient = tree->GetMessageInfo()->toBoxId;
  const Entity* signed_ = root.get();
  bool byRecipient = false;
  // Index 0 keeps byRecipient false, so it matches a sender's signature and also one whose signer
  // id is not a GUID, because IsBox gives false and false == false. Index 1 matches only
  // signatures made by the recipient box.
  switch (titleIndex) {
    case 0:
      break;
    case 1:
      if (const auto& title = root->FindAttachment(kTitle)) signed_ = title.get();
      byRecipient = true;
      break;
    default:
      return nullptr;
  }
  for (const auto& child : signed_->GetChildren())
    if (child->IsOfType(kSignature) && IsPartySignature(*child) &&
        IsBox(child->Proto().signerboxid(), recipient) == byRecipient)
      return child;
  return nullptr;
}

std::shared_ptr<Entity> FindSignature(const std::shared_ptr<EntitiesTree>& tree, int titleIndex) {
  if (auto signature = FindContentSignature(tree, titleIndex)) return signature;
  const auto& root = RootOf(tree);
  // Index 0 has no fallback. A missing root also ends here, since the null result of
  // FindContentSignature does not tell the two cases apart.
  if (titleIndex != 1 || !root) return nullptr;
  const Entity* answer = root->FindAttachment(kXmlSignatureRejection).get();
  if (!answer) answer = root->FindLastAttachment(kInvoiceReceipt).get();
  if (!answer) answer = root->FindLastAttachment(kReceipt).get();
  // FindChild takes the first child of entity type 2, without the approval filter that
  // FindContentSignature applies.
  return answer ? answer->FindChild(kSignature) : nullptr;
}

std::shared_ptr<Entity> FindPendingRevocationRequest(const std::shared_ptr<EntitiesTree>& tree) {
  const auto& root = RootOf(tree);
  if (!root) return nullptr;
  const auto& info = *tree->GetMessageInfo();
  for (const auto& request : root->GetAttachments(kRevocationRequest)) {
    // Only the first request that is neither cancelled nor rejected decides the result. If the
    // reading box made a party signature on it, the result is empty and later requests are not
    // examined. With no box in the message info nothing matches, so that request is returned.
    if (request->HasAttachment(kCancellation) || request->HasAttachment(kXmlSignatureRejection)) continue;
    for (const auto& signature : request->GetChildrenOfType(kSignature))
      if (IsPartySignature(*signature) && info.box && IsBox(signature->Proto().signerboxid(), info.box->GetBoxId()))
        return nullptr;
    return request;
  }
  return nullptr;
}

}  // namespace core::zendra::message
