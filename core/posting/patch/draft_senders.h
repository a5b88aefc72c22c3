#pragma once

// Having the service prepare documents for signing, and sending a draft with
// its documents' signatures.

#include <list>
#include <memory>
#include <vector>

#include "core/api/box_operations.h"
#include "core/posting/operation_id_keeper.h"
#include "core/posting/patch/patch_to_send.h"

namespace Zendra::Api::Proto::Events {
class DocumentPatchedContent;
class PrepareDocumentsToSignResponse;
}  // namespace Zendra::Api::Proto::Events

namespace core::zendra::posting {

// One request for this box with one element per patch; no patch, no
// request (a default response).
Zendra::Api::Proto::Events::PrepareDocumentsToSignResponse PrepareDocumentsToSign(
    const std::shared_ptr<api::BoxContext>& context,
    const std::list<std::shared_ptr<attachment::DelayedDocumentContentPatch>>& patches);
Zendra::Api::Proto::Events::PrepareDocumentsToSignResponse PrepareDocumentsToSign(
    const std::shared_ptr<api::BoxContext>& context,
    const std::vector<std::shared_ptr<attachment::DraftContentPatchAttachment>>& patches);

// The prepared document of each patch, in patch order. The reply must hold
// exactly one entry per patch, in request order, each with its patch's
// document id and content: anything else raises E_ZENDRA_CLIENT_COMMON_ERROR
// naming the document, since signing by position could put one document's
// signature under another's id.
template <typename Patches>
std::vector<const Zendra::Api::Proto::Events::DocumentPatchedContent*> MatchPrepared(
    const Zendra::Api::Proto::Events::PrepareDocumentsToSignResponse& response, const Patches& patches);

}  // namespace core::zendra::posting

namespace core::zendra::patch {

// Prepares the draft's content patches, signs every document and sends the
// draft once ("SendDraft" is never repeated here), under the id that
// `operationIds` gives: a draft is the same when it names the same
// documents with the same bytes signed, whatever the signatures.
class DraftSender {
 public:
  explicit DraftSender(std::shared_ptr<api::BoxContext> context,
                       std::shared_ptr<posting::OperationIdKeeper> operationIds =
                           std::make_shared<posting::OperationIdKeeper>());

  // The documents of the sent draft; nothing is sent when both are empty.
  DocumentList Send(const std::vector<std::shared_ptr<posting::attachment::DraftContentPatchAttachment>>& patches,
                    std::vector<std::shared_ptr<posting::attachment::DraftSignatureAttachment>> signatures);

 private:
  std::shared_ptr<api::BoxContext> context;
  api::BoxOperations operations;
  std::shared_ptr<posting::OperationIdKeeper> operationIds;
};

// Indexes 3 and 4 of a patch: the draft parts, sent as one draft.
class DraftPatchSender : public IPatchSender {
 public:
  explicit DraftPatchSender(std::shared_ptr<api::BoxContext> context,
                            std::shared_ptr<posting::OperationIdKeeper> operationIds =
                                std::make_shared<posting::OperationIdKeeper>());

  void Add(PatchContent content) override;
  void Send() override;

  const DocumentList& GetDocuments() const { return documents; }

 private:
  std::vector<std::shared_ptr<posting::attachment::DraftSignatureAttachment>> signatures;
  std::vector<std::shared_ptr<posting::attachment::DraftContentPatchAttachment>> contentPatches;
  std::shared_ptr<api::BoxContext> context;
  DraftSender sender;
  DocumentList documents;
};

}  // namespace core::zendra::patch
