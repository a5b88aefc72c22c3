#pragma once

// The creators of approvals, disapprovals and resolution requests: these
// apply to every document, whatever its state.

#include <memory>
#include <optional>

#include "core/posting/patch/patch_item.h"

namespace core::zendra::patch {

class ResolutionApproveCreator : public IPatchItemCreator {
 public:
  explicit ResolutionApproveCreator(std::shared_ptr<api::BoxContext> context)
      : IPatchItemCreator(std::move(context)) {}
  std::optional<PatchContent> Create(const std::shared_ptr<document::Document>& document) override;
};

class ResolutionDisapproveCreator : public IPatchItemCreator {
 public:
  explicit ResolutionDisapproveCreator(std::shared_ptr<api::BoxContext> context)
      : IPatchItemCreator(std::move(context)) {}
  std::optional<PatchContent> Create(const std::shared_ptr<document::Document>& document) override;
};

// Request type 0; target and comment as the host fills them through the item.
class ApprovementRequestCreator : public IPatchItemCreator {
 public:
  explicit ApprovementRequestCreator(std::shared_ptr<api::BoxContext> context)
      : IPatchItemCreator(std::move(context)) {}
  std::optional<PatchContent> Create(const std::shared_ptr<document::Document>& document) override;
};

// Request type 1 (SignatureRequest): the only signature request kind that
// the host objects can show for an item.
class SignatureRequestCreator : public IPatchItemCreator {
 public:
  explicit SignatureRequestCreator(std::shared_ptr<api::BoxContext> context)
      : IPatchItemCreator(std::move(context)) {}
  std::optional<PatchContent> Create(const std::shared_ptr<document::Document>& document) override;
};

}  // namespace core::zendra::patch
