/*
 * Builds patch items from documents. A creator's Create decides whether its action applies,
 * MakePatchItem pairs that content with the document, and the cached creator keeps each item by
 * entity id so that later requests reuse it.
 */
#include "core/posting/patch/patch_item.h"

#include "core/api/document/document.h"

namespace core::zendra::patch {

std::shared_ptr<PatchItem> IPatchItemCreator::MakePatchItem(const std::shared_ptr<document::Document>& document) {
  std::optional<PatchContent> content = Create(document);
  if (!content) return nullptr;
  return std::make_shared<PatchItem>(document, std::move(*content));
}

std::pair<CachedPatchItemCreator::Items, CachedPatchItemCreator::Items> CachedPatchItemCreator::Create(
    const document::DocumentSet& documents) {
  Items all, made;
  all.reserve(documents.size());
  made.reserve(documents.size());
  for (const auto& document : documents) {
    const std::string& entityId = document->GetDocumentId().entityId;
    // A cached item goes into all but not into made, so the caller appends it to its patch only
    // once.
    if (auto found = items.find(entityId); found != items.end()) {
      all.push_back(found->second);
      continue;
    }
    if (auto item = creator->MakePatchItem(document)) {
      items.emplace(entityId, item);
      all.push_back(item);
      made.push_back(std::move(item));
    }
  }
  return {std::move(all), std::move(made)};
}

}  // namespace core::zendra::patch
