/*
 * Reads a document's message tree through the box operations and turns its entities into comments,
 * authors, parsed signatures, content bytes, representations and time-ordered events; it also
 * posts route, move and restore requests for documents. Comments and authors come from one
 * EntityTextReader per object, which is retargeted before each read and picks the text by the
 * entity's kind. Event lists come from Collect, which walks the tree with one of its ForEach
 * members and builds one event per entity. The async reads run on a detached worker with a copy of
 * this object, since each copy holds its own reader. Route posting and moves check their
 * preconditions before sending their first request.
 */
#include "core/posting/document/document_operations.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "core/content/common/full_name.h"
#include "core/content/representation/xml_representation.h"
#include "core/content/xml/notice_xml_reader.h"
#include "core/domain/box/box.h"
#include "core/domain/box/department.h"
#include "core/domain/document/message/document_event.h"
#include "core/domain/document/message/resolution_request_denial_event.h"
#include "core/domain/document/message/signature.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/entity_selectors.h"
#include "core/domain/message/message_info.h"
#include "core/domain/user/employee.h"
#include "core/domain/user/user.h"
#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/message_patch_to_post.h"
#include "crypto/asn1/asn1_exception.h"
#include "crypto/certificate.h"
#include "crypto/signature_info.h"
#include "foundation/core/utils/detached_worker.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/events/events.pb.h"

namespace core::zendra::document {

namespace message {
// Orders events by EarlierEvent; as a free function it can be passed by pointer to build an
// EventList.
bool CompareByCreationTime(const std::shared_ptr<DocumentEvent>& a, const std::shared_ptr<DocumentEvent>& b) {
  return EarlierEvent(a, b);
}
}  // namespace message

namespace {

using zendra::message::Entity;
using zendra::message::EntitiesTree;
using NodeType = message::EntityNodeType;

constexpr std::int32_t kAttachment = 1;
constexpr std::int32_t kSignature = 2;

// Attachment type codes are compared with IsAttachmentOfType, HasAttachment and FindAttachment;
// kSignature is compared with IsOfType instead.
constexpr std::int32_t kInvoiceCorrectionRequest = 4;
constexpr std::int32_t kAttachmentComment = 5;
constexpr std::int32_t kResolution = 23;
constexpr std::int32_t kResolutionRequest = 24;
constexpr std::int32_t kResolutionRequestDenial = 25;
constexpr std::int32_t kXmlSignatureRejection = 28;
constexpr std::int32_t kRevocationRequest = 29;
constexpr std::int32_t kTitle = 68;

// These three kinds hold XML, which NoticeXmlReader reads for both the comment text and the
// signer's name.
bool IsNotice(const Entity& entity) {
  return entity.IsAttachmentOfType(kInvoiceCorrectionRequest) || entity.IsAttachmentOfType(kRevocationRequest) ||
         entity.IsAttachmentOfType(kXmlSignatureRejection);
}

// The bytes become the string as they are, with no decoding or check of the encoding.
std::string Text(std::span<const std::byte> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The parsed CMS signature, nothing when the bytes are not one.
std::optional<core::utils::crypto::SignatureInfo> Parse(std::span<const std::byte> bytes) {
  // Only an ASN.1 error counts as "not a signature"; any other exception passes to the caller.
  try {
    return core::utils::crypto::ParseSignature(bytes.size(), bytes.data());
  } catch (const asn1::Asn1Exception&) {
    return std::nullopt;
  }
}

// Events in the list are ordered by creation time through the comparator given here.
EventList MakeEventList() { return EventList(&message::CompareByCreationTime); }

}  // namespace

// Reads the texts of one entity at a time; the entity being read is kept
// while it is read. Users are looked up through the box context itself.
struct DocumentOperations::EntityTextReader {
  // The entity defaults to null; Comment, SignatureComment and Author dereference it, so it must
  // be set before each read.
  explicit EntityTextReader(api::BoxOperations content, EntityPtr entity = nullptr)
      : content(std::move(content)), entity(std::move(entity)) {}

  std::span<const std::byte> Content(Entity& of) const { return content.GetEntityContent(of); }

  std::string Comment();
  std::string Author(api::BoxContext& context);
  std::string SignatureComment() const;

  api::BoxOperations content;
  EntityPtr entity;
};

// Chooses by kind: a signature gets its parent's comment, the three resolution kinds get their raw
// content as text, notices get the XML's text, and anything else gets an empty string.
std::string DocumentOperations::EntityTextReader::Comment() {
  if (entity->IsOfType(kSignature)) return SignatureComment();
  if (entity->IsAttachmentOfType(kResolution) || entity->IsAttachmentOfType(kResolutionRequest) ||
      entity->IsAttachmentOfType(kResolutionRequestDenial))
    return Text(Content(*entity));
  if (IsNotice(*entity)) {
    const auto bytes = Content(*entity);
    content::NoticeXmlReader reader;
    reader.Load(bytes.data(), bytes.size());
    return reader.GetText();
  }
  return {};
}

// A signature without a parent, or one on a revocation request that carries no resolution request,
// has no comment.
std::string DocumentOperations::EntityTextReader::SignatureComment() const {
  const auto parent = entity->GetParent();
  if (!parent) return {};
  if (parent->IsAttachmentOfType(kRevocationRequest) && !parent->HasAttachment(kResolutionRequest)) return {};
  const auto grandparent = parent->GetParent();
  const auto& info = entity->GetMessageInfo();
  const auto& signer = entity->Proto().signerboxid();
  // The recipient's own signature of a title is skipped unless the title hangs under another
  // title. For example, a signature by the message's toBoxId on a title whose parent is missing or
  // not a title returns empty, while the same signer on a title under a title still yields the
  // comment attachment.
  if (parent->IsAttachmentOfType(kTitle) && info && id::BoxId(signer) == info->toBoxId &&
      (!grandparent || !grandparent->IsAttachmentOfType(kTitle)))
    return {};
  // Otherwise the comment is the content of the parent's comment attachment, or empty if there is
  // none.
  const auto& comment = parent->FindAttachment(kAttachmentComment);
  return comment ? Text(Content(*comment)) : std::string();
}

// The first source that applies wins: a known author user, then a notice's signer, then a
// signature certificate's subject name, then the author field of the resolution kinds' info.
std::string DocumentOperations::EntityTextReader::Author(api::BoxContext& context) {
  const auto& proto = entity->Proto();
  if (proto.has_authoruserid()) {
    // An author user id that the context cannot resolve falls through to the later sources.
    if (const auto user = context.GetUser(entity->GetAuthorUserId())) return user->user->fullName->ToString();
  }
  if (IsNotice(*entity)) {
    const auto bytes = Content(*entity);
    content::NoticeXmlReader reader;
    reader.Load(bytes.data(), bytes.size());
    return reader.GetSignerName();
  }
  if (entity->IsOfType(kSignature)) {
    const auto parsed = Parse(Content(*entity));
    // Bytes that are not a CMS signature, or a signature without a signer certificate, give an
    // empty name.
    if (!parsed || !parsed->signerCertificate) return {};
    return parsed->signerCertificate->GetSubject().Name;
  }
  if (entity->IsAttachmentOfType(kResolution)) return proto.resolutioninfo().author();
  if (entity->IsAttachmentOfType(kResolutionRequest)) return proto.resolutionrequestinfo().author();
  if (entity->IsAttachmentOfType(kResolutionRequestDenial)) return proto.resolutionrequestdenialinfo().author();
  return {};
}

// operations and textReader are built from the member context, into which the parameter was moved.
DocumentOperations::DocumentOperations(std::shared_ptr<api::BoxContext> boxContext)
    : context(std::move(boxContext)),
      operations(context),
      textReader(std::make_unique<EntityTextReader>(api::BoxOperations(context))) {}

// The copy gets its own reader, including the entity that reader last pointed at, so two objects
// never retarget one reader.
DocumentOperations::DocumentOperations(const DocumentOperations& other)
    : context(other.context),
      operations(other.operations),
      textReader(std::make_unique<EntityTextReader>(*other.textReader)) {}

DocumentOperations& DocumentOperations::operator=(const DocumentOperations& other) {
  // Builds a full copy and move-assigns it, so each copy again owns a separate reader.
  if (this != &other) *this = DocumentOperations(other);
  return *this;
}

DocumentOperations::DocumentOperations(DocumentOperations&&) noexcept = default;
DocumentOperations& DocumentOperations::operator=(DocumentOperations&&) noexcept = default;
DocumentOperations::~DocumentOperations() = default;

// AttachmentComment and RecipientAttachmentComment take the content signature at index 0 and 1; an
// unknown kind or a missing entity gives an empty string.
std::string DocumentOperations::GetComment(const DocumentPtr& document, int kind) {
  const auto tree = operations.GetDocumentMessage(*document, false);
  EntityPtr entity;
  switch (kind) {
    case AttachmentComment:
      entity = zendra::message::FindContentSignature(tree, 0);
      break;
    case SignatureRejectionComment:
      entity = zendra::message::FindSignatureRejection(tree);
      break;
    case AmendmentComment:
      entity = zendra::message::FindInvoiceCorrectionRequest(tree);
      break;
    case RecipientAttachmentComment:
      entity = zendra::message::FindContentSignature(tree, 1);
      break;
    default:
      return {};
  }
  return entity ? GetEntityComment(entity) : std::string();
}

std::string DocumentOperations::GetEntityComment(const EntityPtr& entity) {
  // Retargets this object's single reader, so reads on one object must not overlap; the async
  // methods work on copies for this reason.
  textReader->entity = entity;
  return textReader->Comment();
}

std::string DocumentOperations::GetEntityAuthor(const EntityPtr& entity) {
  textReader->entity = entity;
  return textReader->Author(*context);
}

namespace {

using Walk = void (EntitiesTree::*)(const EntitiesTree::Callback&) const;
using MakeEvent = std::function<std::shared_ptr<message::DocumentEvent>(const std::shared_ptr<Entity>&, NodeType)>;

// A missing tree gives an empty list. Otherwise walk, a member pointer to one of the tree's
// ForEach methods, calls make for each visited entity, and each event is inserted in creation-time
// order.
EventList Collect(api::BoxOperations& operations, Document& document, Walk walk, const MakeEvent& make) {
  auto events = MakeEventList();
  const auto tree = operations.GetDocumentMessage(document, false);
  if (!tree) return events;
  ((*tree).*walk)([&](std::shared_ptr<Entity> entity, NodeType type) { events.insert(make(entity, type)); });
  return events;
}

}  // namespace

EventList DocumentOperations::GetResolutions(const DocumentPtr& document) {
  // Each resolution's comment and author are read through the shared reader before its event is
  // built.
  return Collect(operations, *document, &EntitiesTree::ForEachResolution, [this](const auto& entity, NodeType type) {
    auto comment = GetEntityComment(entity);
    auto author = GetEntityAuthor(entity);
    return std::make_shared<message::TimelineEvent>(entity, type, std::move(author), std::move(comment));
  });
}

EventList DocumentOperations::GetResolutionRequests(const DocumentPtr& document) {
  return Collect(operations, *document, &EntitiesTree::ForEachResolutionRequest,
                 [this](const auto& entity, NodeType type) {
                   auto comment = GetEntityComment(entity);
                   auto author = GetEntityAuthor(entity);
                   return std::make_shared<message::ResolutionRequestEvent>(entity, type, std::move(author),
                                                                            std::move(comment));
                 });
}

EventList DocumentOperations::GetResolutionRequestDenials(const DocumentPtr& document) {
  return Collect(operations, *document, &EntitiesTree::ForEachResolutionRequestDenial,
                 [this](const auto& entity, NodeType type) {
                   auto comment = GetEntityComment(entity);
                   auto author = GetEntityAuthor(entity);
                   return std::make_shared<message::ResolutionRequestDenialEvent>(entity, type, std::move(author),
                                                                                  std::move(comment));
                 });
}

// External statuses carry neither comment nor author, so no reader is used.
EventList DocumentOperations::GetExternalStatuses(const DocumentPtr& document) {
  return Collect(operations, *document, &EntitiesTree::ForEachExternalStatus,
                 [](const auto& entity, NodeType type) {
                   return std::make_shared<message::ExternalStatusEvent>(entity, type);
                 });
}

// Returns null when the title has no signature, its content is empty, or the bytes do not parse as
// CMS.
std::shared_ptr<message::Signature> DocumentOperations::GetSignature(const DocumentPtr& document, int titleIndex,
                                                                     bool originalSignature) {
  const auto tree = operations.GetDocumentMessage(*document, originalSignature);
  const auto signature = zendra::message::FindSignature(tree, titleIndex);
  if (!signature) return nullptr;
  const auto bytes = operations.GetEntityContent(*signature);
  if (bytes.empty()) return nullptr;
  const auto parsed = Parse(bytes);
  if (!parsed) return nullptr;
  return std::make_shared<message::Signature>(*parsed, signature);
}

// The stored bytes are encoded as they are, without being parsed.
std::string DocumentOperations::GetBase64Signature(const DocumentPtr& document, int titleIndex,
                                                   bool originalSignature) {
  const auto tree = operations.GetDocumentMessage(*document, originalSignature);
  const auto signature = zendra::message::FindSignature(tree, titleIndex);
  if (!signature) return {};
  const auto bytes = operations.GetEntityContent(*signature);
  return core::utils::string::ToBase64(bytes.data(), bytes.size());
}

// Returns the entity only; its content is not read.
DocumentOperations::EntityPtr DocumentOperations::GetSignatureEntity(const DocumentPtr& document, int titleIndex,
                                                                     bool originalSignature) {
  return zendra::message::FindContentSignature(operations.GetDocumentMessage(*document, originalSignature),
                                              titleIndex);
}

// Returns an empty span when the tree holds no content entity for the title.
std::span<const std::byte> DocumentOperations::GetContent(const DocumentPtr& document, int titleIndex) {
  const auto tree = operations.GetDocumentMessage(*document, false);
  const auto& entity = zendra::message::SelectContentEntity(tree, titleIndex);
  if (!entity) return {};
  return operations.GetEntityContent(*entity);
}

void DocumentOperations::SaveContent(const DocumentPtr& document, int titleIndex, const std::u16string& path) {
  const auto tree = operations.GetDocumentMessage(*document, false);
  const auto& entity = zendra::message::SelectContentEntity(tree, titleIndex);
  // No file is made when the title has no content entity; the file is handed over as a factory.
  if (entity) operations.SaveEntityContent(*entity, [&path] { return core::utils::fs::File(path); }, false);
}

// The representation is built from the title at titleIndex of the type that matches the entity's
// version.
std::shared_ptr<content::representation::xsd::XmlRepresentation> DocumentOperations::GetDynamicContent(
    const DocumentPtr& document, int titleIndex) {
  const auto tree = operations.GetDocumentMessage(*document, false);
  const auto& entity = zendra::message::SelectContentEntity(tree, titleIndex);
  if (!entity) return nullptr;
  const auto typeInfo = document->GetTypeInfo();
  const auto& version = entity->Proto().version();
  const auto position = static_cast<std::size_t>(titleIndex);
  // A type that was not found has no titles: GetItem fails for it.
  if (version.empty() || !typeInfo.GetData()) {
    return operations.GetContentRepresentation(*entity, typeInfo.GetItem(position));
  }
  // The entity may be of another version of the type than the document.
  const auto& id = typeInfo.GetData()->Id;
  const auto entityType =
      context->FindDocumentType(description::DocumentTypeId{id.typeNamedId, id.function, version});
  return operations.GetContentRepresentation(*entity, entityType.GetItem(position));
}

std::string DocumentOperations::GetBase64Content(const DocumentPtr& document, int titleIndex) {
  const auto bytes = GetContent(document, titleIndex);
  // Empty content gives an empty string without calling the encoder.
  if (bytes.empty()) return {};
  return core::utils::string::ToBase64(bytes.data(), bytes.size());
}

void DocumentOperations::GetBase64ContentAsync(const DocumentPtr& document, int titleIndex,
                                               std::function<void(const std::string&, std::exception_ptr)> completion) {
  // The worker reads through its own copy: it never shares this object's
  // entity reader, and its pointers keep the context and document alive.
  core::utils::RunDetached<std::string>(
      [self = *this, document, titleIndex]() mutable { return self.GetBase64Content(document, titleIndex); },
      std::move(completion), std::string());
}

std::span<const std::byte> DocumentOperations::GetEntityContent(const EntityPtr& entity) {
  return operations.GetEntityContent(*entity);
}

void DocumentOperations::GetPrintForm(const DocumentPtr& document, core::utils::fs::File file,
                                      std::int64_t limitSeconds) {
  // The extension becomes .pdf before the request, whatever extension the caller gave.
  file.ReplaceExtension(".pdf");
  // A refusal of the service (409) is not absorbed: the caller learns that
  // there is no print form instead of finding no file.
  const auto bytes = operations.GetPrintForm(*document, std::chrono::seconds(limitSeconds));
  // The file is written only after all bytes have arrived, so a failed request writes nothing.
  file.Write(bytes.size(), bytes.data());
}

bool DocumentOperations::DetectCustomPrintForm(const DocumentPtr& document) {
  operations.DetectCustomPrintForms({document});
  // A document whose flag is still unset after detection counts as having no custom print form.
  return document->GetHasCustomPrintForm().value_or(false);
}

void DocumentOperations::SaveAllContentZip(const DocumentPtr& document, const core::utils::fs::File& file) {
  // The archive is cached on the document: it is generated only when none is stored, then kept
  // through SetZipArchive, whose return value is what gets written.
  auto bytes = document->GetZipArchive();
  if (bytes.empty()) bytes = document->SetZipArchive(context->GenerateDocumentZip(document->GetDocumentId()));
  file.Write(bytes.size(), bytes.data());
}

void DocumentOperations::SaveAllContentZipAsync(const DocumentPtr& document, const core::utils::fs::File& file,
                                                std::function<void(bool, std::exception_ptr)> completion) {
  core::utils::RunDetached<bool>(
      [self = *this, document, file]() mutable {
        self.SaveAllContentZip(document, file);
        return true;
      },
      std::move(completion), false);
}

// Each id is requested with an empty value, and an id counts as sent when storage returns a
// non-empty value. Results follow std::map order, so they are sorted by id, and a repeated id
// appears once.
std::list<std::string> DocumentOperations::GetSentDocuments(const std::vector<std::string>& ids, bool returnValues) {
  std::map<std::string, std::string> values;
  for (const auto& id : ids) values.emplace(id, std::string());
  context->KeyValueStorageGet(values);
  std::list<std::string> sent;
  for (const auto& [key, value] : values)
    if (!value.empty()) sent.push_back(returnValues ? value : key);
  return sent;
}

namespace {

// One patch per message holding an Attachment for each of its listed
// documents. Every message is checked before the first is posted.
template <typename Attachment>
void PostRoutePatches(const std::shared_ptr<api::BoxContext>& context,
                      const std::list<DocumentOperations::DocumentPtr>& documents,
                      const std::string& routeId, const std::string& comment) {
  // Documents are grouped per message, and only the first listed document of each message is
  // tested for being a draft; any draft stops the call before the first post.
  const auto messages = api::GroupByMessageInListOrder(documents);
  for (const auto& [messageId, listed] : messages)
    if (listed.front()->IsDraft())
      throw core::utils::exception::Exception(addin::errors::E_ZENDRA_DRAFT_UNSUPPORT_ROUTES);
  for (const auto& [messageId, listed] : messages) {
    auto patch = std::make_shared<posting::MessagePatchToPost>(messageId);
    // Each listed document gets one attachment with the same route id and comment.
    for (const auto& document : listed)
      patch->Attachments.push_back(std::make_shared<Attachment>(document->GetDocumentId(), routeId, comment));
    // Messages are posted one by one, so a failing post leaves the earlier messages posted.
    posting::PostMessagePatch(context, patch);
  }
}

}  // namespace

void DocumentOperations::AssignToResolutionRoute(const std::list<DocumentPtr>& documents, const std::string& routeId,
                                                 const std::string& comment) {
  // Both route calls share PostRoutePatches and differ only in the attachment type.
  PostRoutePatches<posting::attachment::RouteAssignmentAttachment>(context, documents, routeId, comment);
}

void DocumentOperations::RemoveFromResolutionRoute(const std::list<DocumentPtr>& documents,
                                                   const std::string& routeId, const std::string& comment) {
  PostRoutePatches<posting::attachment::RouteRemovementAttachment>(context, documents, routeId, comment);
}

void DocumentOperations::MarkAsRead(const DocumentPtr& document) { context->MarkAsRead(document->GetDocumentId()); }

void DocumentOperations::Move(const std::list<DocumentPtr>& documents, const std::string& departmentId) {
  const auto& box = context->GetBox();
  // The department must exist in the box; the thrown error carries the id.
  if (!box->GetDepartment(departmentId))
    throw core::utils::exception::Exception(addin::errors::E_DEPARTMENT_NOT_FOUND, departmentId);
  api::DocumentsMoveRequest request(*box, departmentId);
  // All documents go into one request, so the move is sent as a single call.
  for (const auto& document : documents) request.AddDocument(*document);
  context->MoveDocuments(request.ToProto());
}

void DocumentOperations::Restore(const DocumentId& documentId) { context->Restore(documentId); }

std::string DocumentOperations::GetDraftPathUrl(const std::string& draftId) const {
  // The path joins the box id text and the draft id as given.
  return "/" + context->GetBox()->GetBoxId().Text() + "/Folder/Send?draftId=" + draftId;
}

}  // namespace core::zendra::document
