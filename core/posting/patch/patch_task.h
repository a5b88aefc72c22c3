#pragma once

// The patches that one host task gathers for a box, one per message, and
// their sending: one patch on the caller's thread, several in parallel, each
// ending in its own result.

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/api/get_documents.h"
#include "core/posting/patch/patch_to_send.h"

namespace core::zendra::patch {

class PatchTask {
 public:
  using Patches = std::map<std::string, std::shared_ptr<PatchToSend>>;
  using Items = std::vector<std::shared_ptr<PatchItem>>;
  using Results = std::list<std::shared_ptr<PatchResult>>;

  explicit PatchTask(std::shared_ptr<api::BoxContext> context);

  // The items of every group, groups in ascending message id. A patch that
  // gets no item is not kept. Errors propagate; groups handled before the
  // failing one keep what they added.
  Items AddToPatch(PatchAction action, const DocumentList& documents);
  Items AddToPatch(PatchAction action, const std::shared_ptr<document::Document>& document);

  // One result per patch, in message id order; a patch that fails gets its
  // error text and does not stop the others. The patches stay in the task.
  Results Send();

  const Patches& GetPatchesToSend() const { return patches; }

 private:
  using DocumentGroups = std::map<std::string, document::DocumentSet>;

  DocumentGroups GroupDocumentsByMessage(const DocumentList& documents) const;
  Items AddGroupsToPatch(PatchAction action, const DocumentGroups& groups);

  Patches patches;
  api::GetDocuments documents;
  std::shared_ptr<api::BoxContext> context;
};

std::shared_ptr<PatchResult> SendPatch(const std::shared_ptr<PatchToSend>& patch);
PatchTask::Results SendPatches(const PatchTask::Patches& patches);

}  // namespace core::zendra::patch
