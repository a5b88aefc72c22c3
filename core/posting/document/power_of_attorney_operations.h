#pragma once

// The powers of attorney attached to the signatures of a document's message.

#include <list>
#include <memory>

#include "core/api/box_operations.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::power_of_attorney {
class AttachedPowerOfAttorney;
}

namespace core::zendra::document {

class Document;

class PowerOfAttorneyOperations {
 public:
  explicit PowerOfAttorneyOperations(std::shared_ptr<api::BoxContext> context);

  // In the order of the entity tree's walk. Each fetches its power of
  // attorney through the box context's cache when first asked for it; the
  // list itself asks for nothing beyond the message.
  std::list<std::shared_ptr<power_of_attorney::AttachedPowerOfAttorney>> GetPowersOfAttorney(
      const std::shared_ptr<Document>& document);

 private:
  std::shared_ptr<api::BoxContext> context;
  api::BoxOperations operations;
};

}  // namespace core::zendra::document
