#pragma once

// Lists of documents of one box: the documents of a message, documents
// picked by their ids, the documents of a packet, and the document search,
// also run in the background. A small value over the shared box context;
// copies share it.

#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

#include "core/api/box_operations.h"
#include "core/api/get_documents_filter.h"
#include "core/domain/document/document_hash.h"
#include "core/domain/document/document_id.h"
#include "core/domain/id/zendra_id.h"

namespace core::zendra::document {

class Document;

// Shared documents by identity: two objects of one document are two members.
using DocumentSet = std::unordered_set<std::shared_ptr<Document>, DocumentHash>;

// {the document's message id, a set of the document alone}; asks nothing.
std::pair<std::string, DocumentSet> MakeSingleDocumentSet(const std::shared_ptr<Document>& document);

}  // namespace core::zendra::document

namespace core::zendra::api {

class BoxContext;

class GetDocuments {
 public:
  using DocumentPtr = std::shared_ptr<document::Document>;
  using DocumentList = std::list<DocumentPtr>;
  // Called once, on the search's own thread: (the documents, an empty
  // pointer), or (an empty list, the error).
  using SearchCompletion = std::function<void(const DocumentList&, std::exception_ptr)>;

  explicit GetDocuments(std::shared_ptr<BoxContext> context);

  // Every document of the message, in the message's order.
  DocumentList GetByMessageId(const std::string& messageId) const;

  // The document of the id, or an empty pointer when the message holds no
  // document for it: callers check.
  DocumentPtr GetByDocumentId(const document::DocumentId& id, bool detectCustomPrintForms,
                              bool readOneSDocumentIds) const;

  // The documents of the ids, message by message in ascending message-id
  // order, each message's documents in its order; ids that match no document
  // are left out, and no other document of their messages is added. One
  // request per message, the messages fetched in parallel; the first failure
  // in message order is thrown after every fetch ended.
  DocumentList GetByDocumentIds(const std::list<document::DocumentId>& ids, bool detectCustomPrintForms,
                                bool readOneSDocumentIds) const;

  // The documents of ids that all share one message id, in the message's
  // order: one id asks for the message by its full id, several ask for the
  // whole message. Only the trees whose document entity is asked are built;
  // ids that match none are left out.
  DocumentList GetMessageDocuments(const std::unordered_set<document::DocumentId>& ids, bool detectCustomPrintForms,
                                   bool readOneSDocumentIds) const;

  // Every document of the packet, in the docflow reply's order.
  DocumentList GetByPacketId(const id::PacketId& packetId) const;

  // The search's documents in result order. `limit` (0 or less: none) stops
  // paging once reached; the last page is not cut. The old type names
  // "NonformalizedTorg12", "NonformalizedProforma" and
  // "NonformalizedAcceptanceCertificate" in the category are replaced,
  // first occurrence only, by "Torg12", "ProformaInvoice" and
  // "AcceptanceCertificate".
  DocumentList Search(GetDocumentsFilter filter, int limit, bool detectCustomPrintForms,
                      bool readOneSDocumentIds) const;

  // Search on a detached worker; returns at once. The completion is called
  // exactly once (see RunDetached); a failure to start the worker is thrown
  // here and the completion is never called.
  void SearchAsync(GetDocumentsFilter filter, int limit, bool detectCustomPrintForms, bool readOneSDocumentIds,
                   SearchCompletion completion) const;

  // {the document's message id, the documents to act on with it}: the
  // document alone when its packet is not locked (lock mode 1) and it is not
  // a draft; otherwise every document of its message, fetched anew (so the
  // given object is not a member).
  std::pair<std::string, document::DocumentSet> GetByDocument(const DocumentPtr& document) const;

 private:
  std::shared_ptr<BoxContext> context;
  BoxOperations operations;
};

}  // namespace core::zendra::api
