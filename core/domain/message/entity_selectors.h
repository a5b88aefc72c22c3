#pragma once

// Which entity of a document's tree answers a question: the content of a
// title, the sender's or the recipient's signature, the revocation request
// still waiting for this box, the document's receipt confirmation, correction
// request or signature rejection. None throws: a miss is the static empty
// entity pointer (the selectors that return a reference) or an empty pointer.
// An empty tree (the message read for a document did not hold it) selects
// nothing.
//
// Title index: 0 the document itself (the seller's title), 1 the buyer's
// title (the document's first "Title" attachment, type 68); any other index
// selects nothing.

#include <memory>

namespace core::zendra::message {

class Entity;
class EntitiesTree;

const std::shared_ptr<Entity>& SelectContentEntity(const std::shared_ptr<EntitiesTree>& tree, int titleIndex);

// The document's first child attachment of type 4, 28 and 3.
const std::shared_ptr<Entity>& FindInvoiceCorrectionRequest(const std::shared_ptr<EntitiesTree>& tree);
const std::shared_ptr<Entity>& FindSignatureRejection(const std::shared_ptr<EntitiesTree>& tree);
const std::shared_ptr<Entity>& FindInvoiceConfirmation(const std::shared_ptr<EntitiesTree>& tree);
// The confirmation (type 3) of the document's first invoice receipt (type 2),
// or else of its first receipt (type 27).
const std::shared_ptr<Entity>& FindReceiptConfirmation(const std::shared_ptr<EntitiesTree>& tree);

// The first signature of the title's party that is not an approval: for
// index 0 one made outside the recipient box, for index 1 one made by the
// recipient box (on the buyer's title, or on the document when it has none).
std::shared_ptr<Entity> FindContentSignature(const std::shared_ptr<EntitiesTree>& tree, int titleIndex);
// FindContentSignature; for index 1 without one, the signature of the
// document's signature rejection, else of its last invoice receipt, else of
// its last receipt.
std::shared_ptr<Entity> FindSignature(const std::shared_ptr<EntitiesTree>& tree, int titleIndex);
// The first revocation request of the document that is neither cancelled nor
// rejected, unless the box the message was read in signed it.
std::shared_ptr<Entity> FindPendingRevocationRequest(const std::shared_ptr<EntitiesTree>& tree);

}  // namespace core::zendra::message
