#include "core/api/get_documents.h"

#include <exception>
#include <future>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/message.h"
#include "foundation/core/utils/detached_worker.h"
#include "foundation/core/utils/run_async.h"
#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace core::zendra::document {

std::pair<std::string, DocumentSet> MakeSingleDocumentSet(const std::shared_ptr<Document>& document) {
  return {document->GetDocumentId().messageId, DocumentSet{document}};
}

}  // namespace core::zendra::document

namespace core::zendra::api {

namespace {

// The service's current names for type names that hosts still search by.
constexpr std::pair<std::string_view, std::string_view> kRenamedTypes[] = {
    {"NonformalizedTorg12", "Torg12"},
    {"NonformalizedProforma", "ProformaInvoice"},
    {"NonformalizedAcceptanceCertificate", "AcceptanceCertificate"},
};

void RenameOldTypes(std::string& category) {
  for (const auto& [old, current] : kRenamedTypes) {
    const auto found = category.find(old);
    if (found != std::string::npos) category.replace(found, old.size(), current);
  }
}

}  // namespace

GetDocuments::GetDocuments(std::shared_ptr<BoxContext> boxContext)
    : context(boxContext), operations(std::move(boxContext)) {}

GetDocuments::DocumentList GetDocuments::GetByMessageId(const std::string& messageId) const {
  return operations.MakeDocuments(context->GetMessage(document::DocumentId(messageId, std::string()), false));
}

GetDocuments::DocumentPtr GetDocuments::GetByDocumentId(const document::DocumentId& id, bool detectCustomPrintForms,
                                                        bool readOneSDocumentIds) const {
  auto documents = GetByDocumentIds({id}, detectCustomPrintForms, readOneSDocumentIds);
  return documents.empty() ? nullptr : documents.front();
}

GetDocuments::DocumentList GetDocuments::GetByDocumentIds(const std::list<document::DocumentId>& ids,
                                                          bool detectCustomPrintForms,
                                                          bool readOneSDocumentIds) const {
  if (ids.empty()) return {};
  std::map<std::string, std::unordered_set<document::DocumentId>> messages;
  for (const auto& id : ids) messages[id.messageId].insert(id);
  if (messages.size() == 1)
    return GetMessageDocuments(messages.begin()->second, detectCustomPrintForms, readOneSDocumentIds);

  // Every task is started before any is awaited; each owns a copy of this
  // object and of its ids, since a pool future does not wait for its task.
  std::list<std::future<DocumentList>> tasks;
  try {
    for (auto& [messageId, group] : messages) {
      tasks.push_back(utils::RunAsync([self = *this, group = std::move(group), detectCustomPrintForms,
                                       readOneSDocumentIds] {
        return self.GetMessageDocuments(group, detectCustomPrintForms, readOneSDocumentIds);
      }));
    }
  } catch (...) {
    for (auto& task : tasks) task.wait();
    throw;
  }
  // No task is still running when the first failure reaches the caller.
  for (auto& task : tasks) task.wait();
  DocumentList result;
  for (auto& task : tasks) result.splice(result.end(), task.get());
  return result;
}

GetDocuments::DocumentList GetDocuments::GetMessageDocuments(const std::unordered_set<document::DocumentId>& ids,
                                                             bool detectCustomPrintForms,
                                                             bool readOneSDocumentIds) const {
  if (ids.empty()) return {};
  const auto& any = *ids.begin();
  const auto message =
      context->GetMessage(ids.size() == 1 ? any : document::DocumentId(any.messageId, std::string()), false);
  // Only the asked documents are built: the reply holds the message's other
  // documents too, and may hold attachments without a document record, from
  // which no document can be built.
  DocumentList documents;
  for (const auto& tree : message.GetTrees())
    if (ids.count(tree->GetRoot()->GetDocumentId())) documents.push_back(operations.MakeDocument(tree));
  if (detectCustomPrintForms) BoxOperations(context).DetectCustomPrintForms(documents);
  if (readOneSDocumentIds) BoxOperations(context).GetOneSDocumentIds(documents);
  return documents;
}

GetDocuments::DocumentList GetDocuments::GetByPacketId(const id::PacketId& packetId) const {
  // A page's records become adapters as soon as it is read, which asks the
  // service nothing, so only one page's parse is held at a time. The
  // documents, whose parties may need the type catalogue and boxes, are made
  // after the last page, in order. A record that makes no adapter fails
  // where its document would be made: after every page is read and the
  // documents before it are made.
  std::vector<std::vector<document::DocumentAdapter>> pages;
  std::exception_ptr failed;
  context->GetDocflowsByPacketId(packetId, [&](Zendra::Api::Proto::Docflow::GetDocflowsByPacketIdResponseV3& page) {
    if (failed) return;
    auto& adapters = pages.emplace_back();
    adapters.reserve(page.documents_size());
    for (auto& fetched : *page.mutable_documents()) {
      try {
        adapters.emplace_back(std::move(*fetched.mutable_document()));
      } catch (...) {
        failed = std::current_exception();
        return;
      }
    }
  });
  DocumentList documents;
  // A page's adapters are one block, freed once its documents are made, so
  // that the documents and objects made after it reuse that block whole
  // rather than the gaps single adapters would leave.
  for (auto& adapters : pages) {
    for (auto& adapter : adapters) documents.push_back(operations.MakeSharedDocument(std::move(adapter)));
    std::vector<document::DocumentAdapter>().swap(adapters);
  }
  if (failed) std::rethrow_exception(failed);
  return documents;
}

GetDocuments::DocumentList GetDocuments::Search(GetDocumentsFilter filter, int limit, bool detectCustomPrintForms,
                                                bool readOneSDocumentIds) const {
  RenameOldTypes(filter.Category);
  const auto list = context->GetDocuments(std::move(filter), limit > 0 ? static_cast<unsigned>(limit) : 0u);
  DocumentList documents;
  for (const auto& record : list.documents()) documents.push_back(operations.MakeDocument(record));
  if (readOneSDocumentIds) operations.GetOneSDocumentIds(documents);
  if (detectCustomPrintForms) operations.DetectCustomPrintForms(documents);
  return documents;
}

void GetDocuments::SearchAsync(GetDocumentsFilter filter, int limit, bool detectCustomPrintForms,
                               bool readOneSDocumentIds, SearchCompletion completion) const {
  utils::RunDetached(
      [self = *this, filter = std::move(filter), limit, detectCustomPrintForms, readOneSDocumentIds] {
        return self.Search(filter, limit, detectCustomPrintForms, readOneSDocumentIds);
      },
      std::move(completion), DocumentList());
}

std::pair<std::string, document::DocumentSet> GetDocuments::GetByDocument(const DocumentPtr& document) const {
  if (document->IsLockedPackage() == 1 && !document->IsDraft()) return document::MakeSingleDocumentSet(document);
  auto messageId = document->GetDocumentId().messageId;
  auto documents = GetByMessageId(messageId);
  return {std::move(messageId), document::DocumentSet(documents.begin(), documents.end())};
}

}  // namespace core::zendra::api
