/*
 * Lists the powers of attorney attached in a document's message. It reads the message's entity
 * tree and wraps each power-of-attorney entity from the tree's walk in an AttachedPowerOfAttorney,
 * giving each a fetch function bound to the box context.
 */
#include "core/posting/document/power_of_attorney_operations.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/domain/document/document_id.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/posting/attached_power_of_attorney.h"

namespace core::zendra::document {

// `context` is declared before `operations`, so it is already set when `operations` is built from
// it.
PowerOfAttorneyOperations::PowerOfAttorneyOperations(std::shared_ptr<api::BoxContext> boxContext)
    : context(std::move(boxContext)), operations(context) {}

std::list<std::shared_ptr<power_of_attorney::AttachedPowerOfAttorney>> PowerOfAttorneyOperations::GetPowersOfAttorney(
    const std::shared_ptr<Document>& document) {
  std::list<std::shared_ptr<power_of_attorney::AttachedPowerOfAttorney>> attached;
  const auto tree = operations.GetDocumentMessage(*document, false);
  // A document with no message gives an empty list.
  if (!tree) return attached;
  // Captures the shared context by value, so every wrapper keeps the box context alive even after
  // these operations are destroyed.
  auto fetch = [context = context](power_of_attorney::POAId id, const DocumentId& of) {
    return context->GetPowerOfAttorneyInfo(id, of);
  };
  tree->ForEachPowerOfAttorney([&](std::shared_ptr<zendra::message::Entity> entity, message::EntityNodeType) {
    attached.push_back(std::make_shared<power_of_attorney::AttachedPowerOfAttorney>(std::move(entity), fetch));
  });
  return attached;
}

}  // namespace core::zendra::document
