#pragma once

// One action on one document, as a patch will post it: the document, the
// posting attachment that carries the action, and whether the document is to
// be read again once the patch was sent. Creators decide from a document's
// state whether an action applies; a cache per creator kind makes sure that a
// document gets at most one item of each kind per patch.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/api/get_documents.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::document {
class Document;
}
namespace core::zendra::posting::attachment {
class SignatureAttachment;
class CorrectionRequestAttachment;
class DelayedDocumentContentPatch;
class DraftContentPatchAttachment;
class DraftSignatureAttachment;
class ReceiptCollectionAttachment;
class UniversalBuyerTitleAttachment;
class SignatureRejectionAttachment;
class RevocationRequestAttachment;
class ResolutionAttachment;
class ResolutionRequestAttachment;
}  // namespace core::zendra::posting::attachment

namespace core::zendra::patch {

// The index order is fixed: senders and host objects dispatch on it.
using PatchContent = std::variant<std::shared_ptr<posting::attachment::SignatureAttachment>,            // 0
                                  std::shared_ptr<posting::attachment::CorrectionRequestAttachment>,    // 1
                                  std::shared_ptr<posting::attachment::DelayedDocumentContentPatch>,    // 2
                                  std::shared_ptr<posting::attachment::DraftContentPatchAttachment>,    // 3
                                  std::shared_ptr<posting::attachment::DraftSignatureAttachment>,       // 4
                                  std::shared_ptr<posting::attachment::ReceiptCollectionAttachment>,    // 5
                                  std::shared_ptr<posting::attachment::UniversalBuyerTitleAttachment>,  // 6
                                  std::shared_ptr<posting::attachment::SignatureRejectionAttachment>,   // 7
                                  std::shared_ptr<posting::attachment::RevocationRequestAttachment>,    // 8
                                  std::shared_ptr<posting::attachment::ResolutionAttachment>,           // 9
                                  std::shared_ptr<posting::attachment::ResolutionRequestAttachment>>;   // 10

class PatchItem {
 public:
  PatchItem(std::shared_ptr<document::Document> document, PatchContent content)
      : document(std::move(document)), content(std::move(content)) {}

  std::shared_ptr<document::Document> GetDocument() const { return document; }
  const PatchContent& GetContent() const { return content; }
  // Shared with every host object over the item and with a background send:
  // the host sets it before sending.
  bool GetDocumentAfterPatch() const { return documentAfterPatch; }
  void SetDocumentAfterPatch(bool value) { documentAfterPatch = value; }

 private:
  std::shared_ptr<document::Document> document;
  PatchContent content;
  bool documentAfterPatch = false;
};

class IPatchItemCreator {
 public:
  explicit IPatchItemCreator(std::shared_ptr<api::BoxContext> context) : context(std::move(context)) {}
  virtual ~IPatchItemCreator() = default;

  // The item's content, or nothing when the action does not apply to the
  // document in its current state.
  virtual std::optional<PatchContent> Create(const std::shared_ptr<document::Document>& document) = 0;

  std::shared_ptr<api::BoxContext> GetBoxContext() const { return context; }
  // A new item of the document and what Create gives, or an empty pointer.
  std::shared_ptr<PatchItem> MakePatchItem(const std::shared_ptr<document::Document>& document);

 private:
  std::shared_ptr<api::BoxContext> context;
};

class CachedPatchItemCreator {
 public:
  using Items = std::vector<std::shared_ptr<PatchItem>>;

  explicit CachedPatchItemCreator(std::unique_ptr<IPatchItemCreator> creator) : creator(std::move(creator)) {}

  // {the items of all the set's documents, those made by this call}. An
  // entity id already answered keeps its item; a document for which the
  // creator gave nothing is asked again next time.
  std::pair<Items, Items> Create(const document::DocumentSet& documents);

 private:
  std::unique_ptr<IPatchItemCreator> creator;
  std::map<std::string, std::shared_ptr<PatchItem>> items;  // by entity id
};

}  // namespace core::zendra::patch
