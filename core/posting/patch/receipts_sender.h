#pragma once

// The last sender of a patch: once the receipt collections were posted, it
// reads their documents again and posts the receipts they still need, pass
// after pass, until none is due. Every pass signs a document's receipts with
// the representation and power of attorney of its first collection.

#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "core/api/box_operations.h"
#include "core/domain/document/document_id.h"
#include "core/posting/patch/patch_to_send.h"

namespace core::zendra::content::representation {
class ReceiptContentRepresentation;
}
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}

namespace core::zendra::patch {

class ReceiptsSender : public IPatchSender {
 public:
  // Passes after which a document that still owes receipts fails the patch.
  static constexpr int kMaxPasses = 10;

  explicit ReceiptsSender(std::shared_ptr<api::BoxContext> context);

  // Keeps the receipt collections; an empty one is ignored.
  void Add(PatchContent content) override;
  void Send() override;

 private:
  using Targets = std::set<std::string>;  // entity id texts

  // What a document's first receipts were signed with. The follow-up receipts
  // are new attachments, so they take the power of attorney from here rather
  // than their own empty one.
  struct Signing {
    std::shared_ptr<content::representation::ReceiptContentRepresentation> representation;
    std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney;
  };
  std::unordered_map<document::DocumentId, Signing> representations;
  std::shared_ptr<api::BoxContext> context;
  std::list<document::DocumentId> pending;
  api::BoxOperations operations;
  // The entities the patch's own receipts answered: a first pass that is
  // asked for the same ones again is refused at once.
  Targets targeted;
};

}  // namespace core::zendra::patch
