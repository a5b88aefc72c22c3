// Deleting documents and finding the documents of a package.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "core/api/get_documents.h"

namespace core::zendra::api {

namespace {

// The package lock value under which documents are deleted one by one.
constexpr std::int32_t kUnlockedPackage = 1;

}  // namespace

MessagesInListOrder GroupByMessageInListOrder(const std::list<std::shared_ptr<document::Document>>& documents) {
  MessagesInListOrder messages;
  for (const auto& document : documents) {
    const auto& messageId = document->GetDocumentId().messageId;
    auto found = messages.begin();
    while (found != messages.end() && found->first != messageId) ++found;
    if (found == messages.end())
      messages.emplace_back(messageId, std::vector<std::shared_ptr<document::Document>>{document});
    else
      found->second.push_back(document);
  }
  return messages;
}

void BoxOperations::Delete(const std::list<DocumentPtr>& documents) const {
  // Grouped by message so that a list spanning several messages loses every
  // document it names, not only those of the first message.
  const auto messages = GroupByMessageInListOrder(documents);
  for (const auto& [messageId, listed] : messages) {
    const auto& first = listed.front();
    const document::DocumentId whole(messageId, std::string());
    if (first->IsDraft())
      DeletePackage(whole, true);
    else if (first->IsLockedPackage() == kUnlockedPackage)
      for (const auto& document : listed) DeletePackage(document->GetDocumentId(), false);
    else
      DeletePackage(whole, false);
  }
}

std::list<BoxOperations::DocumentPtr> BoxOperations::GetDocumentPackage(const DocumentPtr& document) const {
  if (document->GetPackageId().IsEmpty()) return {document};
  return GetDocuments(context).GetByMessageId(document->GetDocumentId().messageId);
}

std::list<BoxOperations::DocumentPtr> BoxOperations::GetPackageDocuments(const DocumentPtr& document,
                                                                         bool detect) const {
  std::list<DocumentPtr> documents;
  if (document->GetPackageId().IsEmpty())
    documents.push_back(document);
  else
    documents = GetDocuments(context).GetByPacketId(document->GetPackageId());
  if (detect) DetectCustomPrintForms(documents);
  return documents;
}

}  // namespace core::zendra::api
