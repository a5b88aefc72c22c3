#pragma once

// The items gathered for one message, and how they are posted: each patch
// makes its own senders afresh for every send, and its send ends in a result
// with the documents to give back and the error text of a failure.

#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/names/docflow_names.h"
#include "core/posting/message_patch_to_post.h"
#include "core/posting/operation_id_keeper.h"
#include "core/posting/patch/patch_item.h"

namespace core::zendra::posting::attachment {
class PatchAttachment;
class DelayedDocumentContentPatch;
}  // namespace core::zendra::posting::attachment

namespace core::zendra::patch {

using ::PatchAction;
using DocumentList = std::list<std::shared_ptr<document::Document>>;

class PatchToSend {
 public:
  using Items = std::vector<std::shared_ptr<PatchItem>>;

  PatchToSend(const char* messageId, std::size_t size, std::shared_ptr<api::BoxContext> context);

  // The items (new or made earlier) of the documents the action applies to;
  // the new ones are appended to the patch. `documents` is one message's,
  // never empty. A value outside 0-9 raises E_NOT_IMPLEMETED; an action
  // whose creator is not part of this build raises it naming the creator.
  Items AddItems(const document::DocumentSet& documents, PatchAction action);

  // Posts the items; never throws: {documents gathered, error text, empty
  // when the whole patch was posted}.
  std::pair<DocumentList, std::string> Send();

  std::string_view GetMessageId() const { return messageId; }
  const Items& GetItems() const { return items; }

 private:
  template <class Creator>
  Items AddItemsWith(const document::DocumentSet& documents);
  DocumentList SendItems();
  DocumentList GetDocumentsAfterPatch() const;

  Items items;
  std::shared_ptr<api::BoxContext> context;
  std::map<std::type_index, CachedPatchItemCreator> creators;
  std::string messageId;
  // The draft and the message patch post apart, each under its own id, and
  // keep them across sends of this patch.
  std::shared_ptr<posting::OperationIdKeeper> draftOperationIds = std::make_shared<posting::OperationIdKeeper>();
  std::shared_ptr<posting::OperationIdKeeper> patchOperationIds = std::make_shared<posting::OperationIdKeeper>();
};

class PatchResult {
 public:
  PatchResult(std::shared_ptr<PatchToSend> patch, DocumentList documents, std::string error)
      : patch(std::move(patch)), documents(std::move(documents)), error(std::move(error)) {}

  const std::shared_ptr<PatchToSend>& GetPatch() const { return patch; }
  const DocumentList& GetDocuments() const { return documents; }
  std::string_view GetError() const { return error; }

 private:
  std::shared_ptr<PatchToSend> patch;
  DocumentList documents;
  std::string error;
};

class IPatchSender {
 public:
  // Keeps the kinds the sender handles, ignores the others.
  virtual void Add(PatchContent content) = 0;
  virtual void Send() = 0;
  virtual ~IPatchSender() = default;
};

// Every entity of one message as one message patch, posted once under the
// id `operationIds` gives (by default a fresh one); an empty patch is not
// posted.
class PatchSender : public IPatchSender {
 public:
  PatchSender(std::string messageId, std::shared_ptr<api::BoxContext> context);
  // The power of attorney goes with the whole patch.
  PatchSender(std::string messageId, std::shared_ptr<api::BoxContext> context,
              std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney,
              std::shared_ptr<posting::OperationIdKeeper> operationIds = std::make_shared<posting::OperationIdKeeper>());

  void Add(PatchContent content) override;
  void Send() override;

 private:
  std::list<std::shared_ptr<posting::attachment::PatchAttachment>> entities;
  std::list<std::shared_ptr<posting::attachment::DelayedDocumentContentPatch>> delayedPatches;
  std::shared_ptr<api::BoxContext> context;
  std::shared_ptr<posting::MessagePatchToPost> patch;
  std::shared_ptr<posting::OperationIdKeeper> operationIds;
};

}  // namespace core::zendra::patch
