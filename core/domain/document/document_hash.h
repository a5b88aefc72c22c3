#pragma once

#include <cstddef>
#include <memory>

#include "core/domain/id/fnv1a.h"

namespace core::zendra::document {

// The hasher of sets of shared documents: FNV-1a over the entity id alone.
// Documents of one box with the same entity id in different messages share
// a bucket; the set's equality still tells them apart.
struct DocumentHash {
  // A document answers GetDocumentId(); an adapter holds its DocumentId.
  template <class T>
  std::size_t operator()(const std::shared_ptr<T>& document) const {
    if constexpr (requires { document->GetDocumentId(); })
      return id::Fnv1a(document->GetDocumentId().entityId);
    else
      return id::Fnv1a(document->DocumentId.entityId);
  }
};

}  // namespace core::zendra::document
