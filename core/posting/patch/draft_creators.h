#pragma once

// The creators of the sender's own signatures: of a document whose sending
// waits for it (a delayed document) and of a document of a draft. Types that
// support content patching get a content patch, which the patch sender has
// the service prepare before signing.

#include <memory>
#include <optional>

#include "core/posting/patch/patch_item.h"
#include "core/posting/patch/reply_creators.h"

namespace core::zendra::patch {

// Index 2 (a content patch) or 0 (a signature), only while the document
// waits for this box as its sender.
class DelaySendSignatureCreator : public IPatchItemCreator {
 public:
  explicit DelaySendSignatureCreator(std::shared_ptr<api::BoxContext> context);
  std::optional<PatchContent> Create(const std::shared_ptr<document::Document>& document) override;

 private:
  InboundDocumentSignatureCreator signatureCreator;
};

// Index 3 (a content patch) or 4 (a draft signature), for every document.
class DraftSignatureCreator : public IPatchItemCreator {
 public:
  using IPatchItemCreator::IPatchItemCreator;
  std::optional<PatchContent> Create(const std::shared_ptr<document::Document>& document) override;
};

}  // namespace core::zendra::patch
