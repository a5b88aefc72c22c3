#pragma once

// The work behind the host's document objects that takes an existing
// document: its contents and print form, its comments, the authors and
// comments of its timeline events, its signatures, and moving, restoring and
// marking documents. One object serves one box context; it computes texts
// through one entity reader, so it must not compute texts on two threads at
// once (copies are independent).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/api/box_operations.h"

namespace core::zendra::message {
class Entity;
}
namespace core::zendra::document::message {
class DocumentEvent;
class Signature;
}  // namespace core::zendra::document::message
namespace core::zendra::api {
class BoxContext;
}
namespace core::utils::fs {
class File;
}
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}
namespace core::zendra::content::representation::xsd {
class XmlRepresentation;
}

namespace core::zendra::document {

class Document;
class DocumentId;

namespace message {
// a before b when a's entity was created strictly earlier than b's; events
// created at the same time keep their order of insertion in an EventList.
bool CompareByCreationTime(const std::shared_ptr<DocumentEvent>& a, const std::shared_ptr<DocumentEvent>& b);
}  // namespace message

// A document's timeline, earliest first; equal times are all kept.
using EventList =
    std::multiset<std::shared_ptr<message::DocumentEvent>, bool (*)(const std::shared_ptr<message::DocumentEvent>&,
                                                                    const std::shared_ptr<message::DocumentEvent>&)>;

// Which comment GetComment reads, by the host's names.
enum CommentKind : int {
  AttachmentComment = 0,
  SignatureRejectionComment = 1,
  AmendmentComment = 2,
  RecipientAttachmentComment = 3,
};

class DocumentOperations {
 public:
  using DocumentPtr = std::shared_ptr<Document>;
  using EntityPtr = std::shared_ptr<zendra::message::Entity>;

  explicit DocumentOperations(std::shared_ptr<api::BoxContext> context);
  DocumentOperations(const DocumentOperations& other);
  DocumentOperations& operator=(const DocumentOperations& other);
  DocumentOperations(DocumentOperations&&) noexcept;
  DocumentOperations& operator=(DocumentOperations&&) noexcept;
  ~DocumentOperations();

  // The content of the title (0 the document, 1 the buyer's title, other
  // indexes nothing), kept on its entity; an empty view when there is no
  // such entity. The view stays valid while the document holds its message.
  std::span<const std::byte> GetContent(const DocumentPtr& document, int titleIndex);
  // The same content written to the file at `path` without being held whole
  // in memory (nor kept on its entity, unless it already was); no content
  // writes nothing, and an existing file is not touched.
  void SaveContent(const DocumentPtr& document, int titleIndex, const std::u16string& path);
  // The same content in Base64, "" when there is none.
  std::string GetBase64Content(const DocumentPtr& document, int titleIndex);
  // On a detached thread: GetBase64Content on a copy of these operations,
  // then `completion` once on that thread with (text, nothing) or ("", the
  // failure). Only a failure to start the thread reaches the caller.
  void GetBase64ContentAsync(const DocumentPtr& document, int titleIndex,
                             std::function<void(const std::string&, std::exception_ptr)> completion);
  std::span<const std::byte> GetEntityContent(const EntityPtr& entity);
  // The title's representation filled from the content (see
  // BoxOperations::GetContentRepresentation); an empty pointer when there
  // is no such entity or the title has no schema. The title record is that
  // of the entity's own version when it names one. A title index past the
  // type's titles raises std::out_of_range.
  std::shared_ptr<content::representation::xsd::XmlRepresentation> GetDynamicContent(const DocumentPtr& document,
                                                                                      int titleIndex);

  // Writes the print form, generated within `limitSeconds` unless the
  // document holds one, to `file` with its extension made ".pdf". When the
  // service refuses the print form (HTTP 409) its WebException reaches the
  // caller and no file is written.
  void GetPrintForm(const DocumentPtr& document, core::utils::fs::File file, std::int64_t limitSeconds);
  // Asks the service unless the document knows; false while still unknown.
  bool DetectCustomPrintForm(const DocumentPtr& document);
  // Writes the document's archive, generated once and kept on the document.
  void SaveAllContentZip(const DocumentPtr& document, const core::utils::fs::File& file);
  // On a detached thread: SaveAllContentZip on a copy of these operations,
  // then `completion` once on that thread with (true, nothing) or (false,
  // the failure). Only a failure to start the thread reaches the caller.
  void SaveAllContentZipAsync(const DocumentPtr& document, const core::utils::fs::File& file,
                              std::function<void(bool, std::exception_ptr)> completion);

  // Called with the document read anew after each round of the receipts
  // loop, so that its holders can show it.
  using DocumentReplaced = std::function<void(const DocumentPtr&)>;
  // Rounds and time (of the box context's clock) after which a document that
  // still needs receipts fails the receipts loop.
  static constexpr int kMaxReceiptRounds = 10;
  static constexpr std::chrono::minutes kReceiptsTimeLimit{2};

  // While the document needs receipts: posts them (with `powerOfAttorney`,
  // which may be empty), waits two seconds on the box context's clock and
  // reads the document again into a fresh document handed to `replaced`;
  // `document` itself is never changed. A failed post, a round that could
  // post no receipt, a document gone from its message, or the limits above
  // end the loop with an exception. A document that needs none returns at
  // once without a request.
  void SendReceipts(const DocumentPtr& document,
                    const std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach>& powerOfAttorney,
                    const DocumentReplaced& replaced = {});
  // On a detached thread: SendReceipts on a copy of these operations, then
  // `completion` once on that thread with (true, nothing) or (false, the
  // failure). Only a failure to start the thread reaches the caller.
  void SendReceiptsAsync(const DocumentPtr& document,
                         std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney,
                         std::function<void(bool, std::exception_ptr)> completion, DocumentReplaced replaced = {});

  // The host document ids among `ids` that have a stored value, in key
  // order, each once; their stored values instead when `returnValues`.
  std::list<std::string> GetSentDocuments(const std::vector<std::string>& ids, bool returnValues);
  void MarkAsRead(const DocumentPtr& document);
  // One patch per message of the listed documents, each document's route
  // assignment (or removal) in list order. A draft first in its message
  // fails with E_ZENDRA_DRAFT_UNSUPPORT_ROUTES before anything is posted.
  void AssignToResolutionRoute(const std::list<DocumentPtr>& documents, const std::string& routeId,
                               const std::string& comment);
  void RemoveFromResolutionRoute(const std::list<DocumentPtr>& documents, const std::string& routeId,
                                 const std::string& comment);
  // E_DEPARTMENT_NOT_FOUND, with nothing sent, when the box has no
  // department `departmentId`.
  void Move(const std::list<DocumentPtr>& documents, const std::string& departmentId);
  void Restore(const DocumentId& documentId);
  std::string GetDraftPathUrl(const std::string& draftId) const;

  // "" when the document has no entity of that kind (or the kind is unknown).
  std::string GetComment(const DocumentPtr& document, int kind);
  // The comment of a signature, the text of a resolution or request, the
  // text of a formalized notice; "" for anything else.
  std::string GetEntityComment(const EntityPtr& entity);
  // The author user's full name, else the signer named by a notice or by the
  // signature's certificate, else the author a resolution record names.
  std::string GetEntityAuthor(const EntityPtr& entity);

  // Failures of the services used propagate; no list is returned then.
  EventList GetResolutions(const DocumentPtr& document);
  EventList GetResolutionRequests(const DocumentPtr& document);
  EventList GetResolutionRequestDenials(const DocumentPtr& document);
  EventList GetExternalStatuses(const DocumentPtr& document);

  // Title index 0: the sender's signature; 1: the recipient's, else the
  // signature of a rejection or receipt. An empty pointer when there is none,
  // its content is empty or does not parse as a CMS signature.
  std::shared_ptr<message::Signature> GetSignature(const DocumentPtr& document, int titleIndex,
                                                   bool originalSignature);
  // The signature's content in Base64, "" when there is none.
  std::string GetBase64Signature(const DocumentPtr& document, int titleIndex, bool originalSignature);
  // The sender's (0) or recipient's (1) signature, without the fallback.
  EntityPtr GetSignatureEntity(const DocumentPtr& document, int titleIndex, bool originalSignature);

 private:
  struct EntityTextReader;

  std::shared_ptr<api::BoxContext> context;
  api::BoxOperations operations;
  std::unique_ptr<EntityTextReader> textReader;
};

}  // namespace core::zendra::document
