#pragma once

// The creators of the replies to a document: receipts, signatures,
// refusals, correction and revocation requests and the refusal of a
// revocation. Each reads the document's docflow state and makes the reply
// only when that state allows it.

#include <memory>
#include <optional>

#include "core/api/box_operations.h"
#include "core/posting/patch/patch_item.h"

namespace core::zendra::patch {

// Index 5: every receipt the document still needs, sharing one
// representation; an empty collection when it needs receipts but none of
// their targets exists.
class ReceiptsCreator : public IPatchItemCreator {
 public:
  explicit ReceiptsCreator(std::shared_ptr<api::BoxContext> context);
  std::optional<PatchContent> Create(const std::shared_ptr<document::Document>& document) override;

 private:
  api::BoxOperations operations;
};

// Index 0 (a signature), or 6 (a recipient title) where the recipient's
// workflow asks for one.
class InboundDocumentSignatureCreator : public IPatchItemCreator {
 public:
  explicit InboundDocumentSignatureCreator(std::shared_ptr<api::BoxContext> context);
  std::optional<PatchContent> Create(const std::shared_ptr<document::Document>& document) override;

 private:
  api::BoxOperations operations;
};

// Index 7, when the awaited signer's workflow lets it refuse.
class DocumentRejectionCreator : public IPatchItemCreator {
 public:
  explicit DocumentRejectionCreator(std::shared_ptr<api::BoxContext> context)
      : IPatchItemCreator(std::move(context)) {}
  std::optional<PatchContent> Create(const std::shared_ptr<document::Document>& document) override;
};

// Index 1, for an inbound document of a type that takes correction requests
// and has none yet.
class CorrectionRequestCreator : public IPatchItemCreator {
 public:
  explicit CorrectionRequestCreator(std::shared_ptr<api::BoxContext> context)
      : IPatchItemCreator(std::move(context)) {}
  std::optional<PatchContent> Create(const std::shared_ptr<document::Document>& document) override;
};

// Index 8 (a revocation request), or 0 (the signature that accepts the
// counterparty's pending revocation request).
class RevocationCreator : public IPatchItemCreator {
 public:
  explicit RevocationCreator(std::shared_ptr<api::BoxContext> context);
  std::optional<PatchContent> Create(const std::shared_ptr<document::Document>& document) override;

 private:
  api::BoxOperations operations;
};

// Index 7: the refusal of the counterparty's pending revocation request.
class RevocationRejectionCreator : public IPatchItemCreator {
 public:
  explicit RevocationRejectionCreator(std::shared_ptr<api::BoxContext> context);
  std::optional<PatchContent> Create(const std::shared_ptr<document::Document>& document) override;

 private:
  api::BoxOperations operations;
};

}  // namespace core::zendra::patch
