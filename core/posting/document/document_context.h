#pragma once

// What the host's document objects and the receipt process need before they
// answer documents of one message: the local check of the sender's signature
// over encrypted content, and the grouping of documents by their message.

#include <cstddef>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/domain/document/document_hash.h"
#include "core/domain/document/document_id.h"
#include "core/posting/document/document_operations.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}

namespace core::zendra::document {

class Document;

class DocumentContext {
 public:
  using DocumentPtr = std::shared_ptr<Document>;

  explicit DocumentContext(std::shared_ptr<api::BoxContext> context);

  // For every listed document of the message that this box received with
  // encrypted content and whose sender signature the service could not check
  // (a certificate session only): decrypts the content, checks the sender's
  // detached signature over it, and reports every outcome in one patch of the
  // message, posted after the last document. Returns the ids of the
  // documents whose signature did not verify. Any failure of a call made
  // propagates, and nothing is posted then.
  std::unordered_set<DocumentId> VerifySenderSignatures(const std::string& messageId,
                                                        const std::list<DocumentPtr>& documents);

  // Message id -> the failure of that message's patch; empty when every
  // patch was sent.
  using ReceiptFailures = std::unordered_map<std::string, std::exception_ptr>;

  // The receipts the documents of one message still need, as one patch of
  // that message; a document whose sender signature fails the check gets
  // none. Every receipt carries `powerOfAttorney` (an empty pointer leaves
  // each its own). A failed send is returned under the message id; a failure
  // before the send is thrown. `receiptsAdded`, when given, receives the
  // number of receipts the patch carried.
  ReceiptFailures SendMessageReceipts(const std::string& messageId, std::list<DocumentPtr> documents,
                                      std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney,
                                      std::size_t* receiptsAdded = nullptr);
  // SendMessageReceipts for every message of the documents, the messages in
  // parallel; blocks until all have ended. A failure before a message's send
  // is thrown once every message has ended.
  ReceiptFailures SendReceipts(const std::list<DocumentPtr>& documents,
                               std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);

 private:
  std::shared_ptr<api::BoxContext> context;
  DocumentOperations operations;
};

// The documents of one message; each document object is held once.
struct MessageDocuments {
  std::string MessageId;
  std::unordered_set<std::shared_ptr<Document>, DocumentHash> Documents;
};

// The documents grouped by message id, ordered by that text.
std::map<std::string, MessageDocuments> GroupDocumentsByMessage(const std::list<std::shared_ptr<Document>>& documents);

}  // namespace core::zendra::document
