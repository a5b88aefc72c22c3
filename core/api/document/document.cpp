/*
 * Builds a document by moving the adapter's fields in. Seldom-filled fields go into a separately
 * allocated Rare block, which exists only when at least one of them is set. After the boxes and
 * statuses are set, ComputeRoles derives the participant role and the pending signer from the
 * direction and the signature and response statuses. Later data (the 1S id, the print-form flag,
 * the message, the print form and the zip archive) lives in a lazily made Stored block. Each
 * access to that block takes one of 61 shared mutexes, chosen by the object's address, so
 * unrelated documents may wait on the same mutex.
 */
#include "core/api/document/document.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>

#include "core/content/custom_data.h"
#include "core/domain/box/box.h"
#include "core/domain/document/document_general_status.h"
#include "core/domain/document/metadata/receipt_metadata.h"
#include "core/domain/document/resolution_status.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/status_model/external_status.h"

namespace core::zendra::document {

namespace {

// A null box gives a null department instead of a lookup.
std::shared_ptr<box::Department> FindDepartment(const std::shared_ptr<box::Box>& box, const std::string& id) {
  return box ? box->GetDepartment(id) : nullptr;
}

// Boxes are compared by id text. A null on either side gives false, so two null boxes never count
// as the same.
bool SameBox(const std::shared_ptr<box::Box>& a, const std::shared_ptr<box::Box>& b) {
  return a && b && a->GetBoxId().Text() == b->GetBoxId().Text();
}

// The documents' locks: a prime count, so that documents a fixed size apart
// in memory spread over all of them.
constexpr std::size_t kCacheLocks = 61;
// Shared by all documents, and two documents can map to the same mutex.
std::mutex cacheLocks[kCacheLocks];

// Stores `bytes` unless bytes are stored already; empty bytes store nothing.
std::span<const std::byte> StoreOnce(std::vector<std::byte>& stored, std::vector<std::byte>&& bytes) {
  // Once bytes are stored, later calls keep the first bytes and drop the new ones. Empty stored
  // bytes still let a later call store.
  if (stored.empty()) stored = std::move(bytes);
  return stored;
}

}  // namespace

// Metadata is built from adapter.RawMetadata, which is read, not moved from.
Document::Document(DocumentAdapter&& adapter, description::FlatDocumentTypeInfo typeInfo, std::shared_ptr<box::Box> box,
                   std::shared_ptr<box::Box> fromBox, std::shared_ptr<box::Box> toBox,
                   std::shared_ptr<box::Box> proxyBox, std::shared_ptr<zendra::message::EntitiesTree> message)
    : TypeInfo(std::move(typeInfo)),
      DocumentId(std::move(adapter.DocumentId)),
      PackageId(std::move(adapter.PackageId)),
      ToBoxId(std::move(adapter.ToBoxId)),
      Title(std::move(adapter.Title)),
      FileName(std::move(adapter.FileName)),
      IndexKey(std::move(adapter.IndexKey)),
      Status(std::move(adapter.Status)),
      AttachmentVersion(std::move(adapter.AttachmentVersion)),
      InitialDocumentIds(std::move(adapter.InitialDocumentIds)),
      SubordinateDocumentIds(std::move(adapter.SubordinateDocumentIds)),
      DocflowStatus(std::move(adapter.DocflowStatus)),
      ResolutionStatus(std::move(adapter.ResolutionStatus)),
      RecipientReceiptMetadata(std::move(adapter.RecipientReceiptMetadata)),
      SenderReceiptMetadata(std::move(adapter.SenderReceiptMetadata)),
      ConfirmationMetadata(std::move(adapter.ConfirmationMetadata)),
      AmendmentRequestMetadata(std::move(adapter.AmendmentRequestMetadata)),
      Box(std::move(box)),
      FromBox(std::move(fromBox)),
      ToBox(std::move(toBox)),
      ProxyBox(std::move(proxyBox)),
      Metadata(metadata::MakeMetadataContainer(adapter.RawMetadata, TypeInfo.ItemAt(0), false)),
      Timestamp(adapter.Timestamp),
      Direction(adapter.Direction),
      WorkflowId(adapter.WorkflowId),
      RevocationStatus(adapter.RevocationStatus),
      SenderSignatureStatus(adapter.SenderSignatureStatus),
      RecipientResponseStatus(adapter.RecipientResponseStatus),
      ProxySignatureStatus(adapter.ProxySignatureStatus),
      RoamingNotificationStatus(adapter.RoamingNotificationStatus),
      MessageType(adapter.MessageType),
      LockMode(adapter.LockMode),
      Type(adapter.Type),
      Read(adapter.IsRead),
      Deleted(adapter.IsDeleted),
      Test(adapter.IsTest),
      EncryptedContent(adapter.IsEncryptedContent),
      Draft(adapter.IsDraft) {
  // Only a given message creates the Stored block, so documents without one allocate nothing here.
  if (message) Store().Message = std::move(message);
  auto fromDepartment = FindDepartment(FromBox, adapter.FromDepartmentId);
  auto toDepartment = FindDepartment(ToBox, adapter.ToDepartmentId);
  auto proxyDepartment = FindDepartment(ProxyBox, adapter.ProxyDepartmentId);
  const auto& created = adapter.CreatedDocumentId;
  // Rare is allocated only when one of its fields is non-empty or a department was found.
  // Otherwise rare stays null, and readers such as GetDepartment fall back to defaults.
  if (!adapter.DepartmentId.empty() || !adapter.RouteId.empty() || !adapter.CustomDocumentId.empty() ||
      !adapter.EditingSettingId.empty() || !adapter.RoamingNotificationStatusDescription.empty() ||
      !created.messageId.empty() || !created.entityId.empty() || fromDepartment || toDepartment || proxyDepartment ||
      !adapter.CustomData.empty() || !adapter.LastExternalStatuses.empty())
    rare.reset(new Rare{std::move(adapter.DepartmentId), std::move(adapter.RouteId),
                        std::move(adapter.CustomDocumentId), std::move(adapter.EditingSettingId),
                        std::move(adapter.RoamingNotificationStatusDescription), std::move(adapter.CreatedDocumentId),
                        std::move(fromDepartment), std::move(toDepartment), std::move(proxyDepartment),
                        std::move(adapter.CustomData), std::move(adapter.LastExternalStatuses)});
  // Runs last, because it reads the boxes and statuses set above.
  ComputeRoles();
}

// The role and the pending signer are copied, not computed again.
Document::Document(Document&& other) noexcept
    : TypeInfo(std::move(other.TypeInfo)),
      DocumentId(std::move(other.DocumentId)),
      PackageId(std::move(other.PackageId)),
      ToBoxId(std::move(other.ToBoxId)),
      Title(std::move(other.Title)),
      FileName(std::move(other.FileName)),
      IndexKey(std::move(other.IndexKey)),
      Status(std::move(other.Status)),
      AttachmentVersion(std::move(other.AttachmentVersion)),
      InitialDocumentIds(std::move(other.InitialDocumentIds)),
      SubordinateDocumentIds(std::move(other.SubordinateDocumentIds)),
      DocflowStatus(std::move(other.DocflowStatus)),
      ResolutionStatus(std::move(other.ResolutionStatus)),
      RecipientReceiptMetadata(std::move(other.RecipientReceiptMetadata)),
      SenderReceiptMetadata(std::move(other.SenderReceiptMetadata)),
      ConfirmationMetadata(std::move(other.ConfirmationMetadata)),
      AmendmentRequestMetadata(std::move(other.AmendmentRequestMetadata)),
      Box(std::move(other.Box)),
      FromBox(std::move(other.FromBox)),
      ToBox(std::move(other.ToBox)),
      ProxyBox(std::move(other.ProxyBox)),
      rare(std::move(other.rare)),
      Metadata(std::move(other.Metadata)),
      Timestamp(other.Timestamp),
      Direction(other.Direction),
      WorkflowId(other.WorkflowId),
      RevocationStatus(other.RevocationStatus),
      SenderSignatureStatus(other.SenderSignatureStatus),
      RecipientResponseStatus(other.RecipientResponseStatus),
      ProxySignatureStatus(other.ProxySignatureStatus),
      RoamingNotificationStatus(other.RoamingNotificationStatus),
      MessageType(other.MessageType),
      LockMode(other.LockMode),
      Type(other.Type),
      ParticipantRole(other.ParticipantRole),
      PendingSigner(other.PendingSigner),
      Read(other.Read),
      Deleted(other.Deleted),
      Test(other.Test),
      EncryptedContent(other.EncryptedContent),
      Draft(other.Draft) {
  // Only the source's lock is taken, so a concurrent cache access on the source sees either its
  // block or null. The new object is not yet visible to other threads.
  std::lock_guard guard(other.CacheLock());
  stored = std::move(other.stored);
}

Document::~Document() = default;

// For an inbound document, a box that equals the proxy box wins over one that equals the recipient
// box. An inbound document that matches neither leaves the role as it was. For an internal
// document, a sender signature status of 1 or 4 makes the role sender.
void Document::ComputeRoles() {
  switch (Direction) {
    case 1:  // inbound
      if (SameBox(Box, ProxyBox))
        ParticipantRole = kRoleProxy;
      else if (SameBox(Box, ToBox))
        ParticipantRole = kRoleRecipient;
      break;
    case 2:  // outbound
      ParticipantRole = kRoleSender;
      break;
    case 3:  // internal
      ParticipantRole = SenderSignatureStatus == 1 || SenderSignatureStatus == 4 ? kRoleSender : kRoleRecipient;
      break;
    default:
      break;
  }

  // PendingSigner is only ever set here, never reset.
  switch (ParticipantRole) {
    case kRoleSender:
      if (SenderSignatureStatus == 1 || SenderSignatureStatus == 4) PendingSigner = 1;
      break;
    case kRoleProxy:
      if (ProxySignatureStatus == 2 || ProxySignatureStatus == 5) PendingSigner = 2;
      break;
    case kRoleRecipient: {
      // Example: a recipient with revocation status 1, sender signature status 3, recipient
      // response status 1 and LockMode 1 gets PendingSigner 3.
      const bool notRevoked = RevocationStatus == 1 || RevocationStatus == 5;
      const bool awaitsRecipient = RecipientResponseStatus == 2 || RecipientResponseStatus == 5 ||
                                   (RecipientResponseStatus == 1 && LockMode == 1);
      if (notRevoked && SenderSignatureStatus == 3 && awaitsRecipient) PendingSigner = 3;
      break;
    }
    default:
      break;
  }
}

// Made on each read: few documents of a listing are ever asked for it.
std::string Document::GetPathUrl() const {
  // A document without a box has no path and returns an empty string.
  if (!Box) return {};
  constexpr std::string_view kShow = "/Document/Show?letterId=", kDocument = "&documentId=";
  const std::string& box = Box->GetBoxId().Text();
  std::string url;
  // Reserves the exact length. Box "b", message "m" and entity "e" give
  // /b/Document/Show?letterId=m&documentId=e.
  url.reserve(1 + box.size() + kShow.size() + DocumentId.messageId.size() + kDocument.size() +
              DocumentId.entityId.size());
  url.append("/").append(box).append(kShow).append(DocumentId.messageId).append(kDocument).append(
      DocumentId.entityId);
  return url;
}

std::shared_ptr<box::Department> Document::GetDepartment() const {
  // Without Rare, the lookup uses kNoText as the department id.
  return FindDepartment(Box, rare ? rare->DepartmentId : kNoText);
}

const std::shared_ptr<box::Box>& Document::GetCounteragentBox() const {
  // An internal document with no role points to its own box.
  if (ParticipantRole == kRoleNone && Direction == 3) return Box;
  // A proxy or a recipient sees the sender's box. Every other case, the sender included, gets the
  // recipient box.
  if (ParticipantRole == kRoleProxy || ParticipantRole == kRoleRecipient) return FromBox;
  return ToBox;
}

bool Document::NeedReceipts() const {
  switch (ParticipantRole) {
    case kRoleSender:
      // A sender needs receipts if the confirmation, amendment-request or sender-receipt metadata
      // needs one.
      return ConfirmationMetadata->NeedsReceipt() || AmendmentRequestMetadata->NeedsReceipt() ||
             SenderReceiptMetadata->NeedsReceipt();
    case kRoleRecipient: {
      const auto& confirmation = RecipientReceiptMetadata->GetConfirmation();
      // A recipient also checks the confirmation held inside its receipt metadata, when there is
      // one.
      return RecipientReceiptMetadata->NeedsReceipt() || (confirmation && confirmation->NeedsReceipt()) ||
             ConfirmationMetadata->NeedsReceipt();
    }
    default:
      return false;
  }
}

std::string Document::GetMetadataValue(std::string_view key) const {
  const auto& item = Metadata.Find(key);
  // A missing key and an empty value both give an empty string.
  return item ? item->GetValue() : std::string();
}

std::mutex& Document::CacheLock() const {
  // The address is divided by the maximum alignment first, so that low bits which are always zero
  // do not crowd documents onto a few of the 61 mutexes.
  return cacheLocks[reinterpret_cast<std::uintptr_t>(this) / alignof(std::max_align_t) % kCacheLocks];
}

Document::Stored& Document::Store() {
  // Callers hold the cache lock, apart from the constructor, where the object is not yet shared.
  if (!stored) stored = std::make_unique<Stored>();
  return *stored;
}

std::string Document::GetOneSDocumentId() const {
  std::lock_guard guard(CacheLock());
  // Without a block, the id is empty.
  return stored ? stored->OneSDocumentId : std::string();
}

void Document::SetOneSDocumentId(std::string value) {
  std::lock_guard guard(CacheLock());
  Store().OneSDocumentId = std::move(value);
}

std::optional<bool> Document::GetHasCustomPrintForm() const {
  std::lock_guard guard(CacheLock());
  // nullopt means the flag was never set.
  return stored ? stored->HasCustomPrintForm : std::nullopt;
}

void Document::SetHasCustomPrintForm(bool value) {
  std::lock_guard guard(CacheLock());
  Store().HasCustomPrintForm = value;
}

std::shared_ptr<zendra::message::EntitiesTree> Document::GetMessage() const {
  std::lock_guard guard(CacheLock());
  return stored ? stored->Message : nullptr;
}

void Document::SetMessage(std::shared_ptr<zendra::message::EntitiesTree> value) {
  {
    std::lock_guard guard(CacheLock());
    // Clearing a message that was never stored allocates no block.
    if (!value && !stored) return;
    // The swap leaves the old message in value, so it is released only after the guard's scope
    // ends.
    Store().Message.swap(value);
  }
  // The message replaced, if this was its last owner, is freed outside the lock.
}

std::span<const std::byte> Document::GetPrintForm() const {
  std::lock_guard guard(CacheLock());
  // The span refers to the document's stored bytes and outlives the lock.
  return stored ? std::span<const std::byte>(stored->PrintForm) : std::span<const std::byte>();
}

std::span<const std::byte> Document::SetPrintForm(std::vector<std::byte> bytes) {
  std::lock_guard guard(CacheLock());
  // Returns the bytes that are actually kept, which may be earlier bytes rather than these.
  return StoreOnce(Store().PrintForm, std::move(bytes));
}

std::span<const std::byte> Document::GetZipArchive() const {
  std::lock_guard guard(CacheLock());
  return stored ? std::span<const std::byte>(stored->ZipArchive) : std::span<const std::byte>();
}

std::span<const std::byte> Document::SetZipArchive(std::vector<std::byte> bytes) {
  std::lock_guard guard(CacheLock());
  // Same first-wins rule as the print form.
  return StoreOnce(Store().ZipArchive, std::move(bytes));
}

}  // namespace core::zendra::document
