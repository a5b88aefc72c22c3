#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "core/domain/document/document_adapter.h"
#include "core/domain/id/fnv1a.h"

namespace core::zendra::document {

// The hasher of sets of shared documents: FNV-1a over the entity id alone.
// Documents of one box with the same entity id in different messages share
// a bucket; the set's equality still tells them apart.
struct DocumentHash {
  template <class T, class = std::enable_if_t<std::is_base_of_v<DocumentAdapter, T>>>
  std::size_t operator()(const std::shared_ptr<T>& document) const {
    return id::Fnv1a(document->DocumentId.entityId);
  }
};

}  // namespace core::zendra::document
