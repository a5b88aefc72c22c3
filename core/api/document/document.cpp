#include "core/api/document/document.h"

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

std::shared_ptr<box::Department> FindDepartment(const std::shared_ptr<box::Box>& box, const std::string& id) {
  return box ? box->GetDepartment(id) : nullptr;
}

bool SameBox(const std::shared_ptr<box::Box>& a, const std::shared_ptr<box::Box>& b) {
  return a && b && a->GetBoxId().Text() == b->GetBoxId().Text();
}

// Stores `bytes` unless bytes are stored already; empty bytes store nothing.
std::span<const std::byte> StoreOnce(std::vector<std::byte>& stored, std::vector<std::byte>&& bytes) {
  if (stored.empty()) stored = std::move(bytes);
  return stored;
}

}  // namespace

Document::Document(DocumentAdapter&& adapter, description::FlatDocumentTypeInfo typeInfo,
                   std::shared_ptr<box::Box> box, std::shared_ptr<box::Box> fromBox, std::shared_ptr<box::Box> toBox,
                   std::shared_ptr<box::Box> proxyBox, std::shared_ptr<zendra::message::EntitiesTree> message)
    : DocumentAdapter(std::move(adapter)),
      TypeInfo(std::move(typeInfo)),
      Box(std::move(box)),
      FromBox(std::move(fromBox)),
      FromDepartment(FindDepartment(FromBox, FromDepartmentId)),
      ToBox(std::move(toBox)),
      ToDepartment(FindDepartment(ToBox, ToDepartmentId)),
      ProxyBox(std::move(proxyBox)),
      ProxyDepartment(FindDepartment(ProxyBox, ProxyDepartmentId)),
      Metadata(metadata::MakeMetadataContainer(RawMetadata, TypeInfo.ItemAt(0), false)),
      Message(std::move(message)) {
  ComputeRoles();
}

Document::Document(Document&& other) noexcept
    : DocumentAdapter(std::move(other)),
      TypeInfo(std::move(other.TypeInfo)),
      ParticipantRole(other.ParticipantRole),
      PendingSigner(other.PendingSigner),
      Box(std::move(other.Box)),
      FromBox(std::move(other.FromBox)),
      FromDepartment(std::move(other.FromDepartment)),
      ToBox(std::move(other.ToBox)),
      ToDepartment(std::move(other.ToDepartment)),
      ProxyBox(std::move(other.ProxyBox)),
      ProxyDepartment(std::move(other.ProxyDepartment)),
      Metadata(std::move(other.Metadata)) {
  std::lock_guard guard(other.cacheLock);
  Message = std::move(other.Message);
  OneSDocumentId = std::move(other.OneSDocumentId);
  HasCustomPrintForm = other.HasCustomPrintForm;
  PrintForm = std::move(other.PrintForm);
  ZipArchive = std::move(other.ZipArchive);
}

Document::~Document() = default;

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

  switch (ParticipantRole) {
    case kRoleSender:
      if (SenderSignatureStatus == 1 || SenderSignatureStatus == 4) PendingSigner = 1;
      break;
    case kRoleProxy:
      if (ProxySignatureStatus == 2 || ProxySignatureStatus == 5) PendingSigner = 2;
      break;
    case kRoleRecipient: {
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
  if (!Box) return {};
  constexpr std::string_view kShow = "/Document/Show?letterId=", kDocument = "&documentId=";
  const std::string& box = Box->GetBoxId().Text();
  std::string url;
  url.reserve(1 + box.size() + kShow.size() + DocumentId.messageId.size() + kDocument.size() +
              DocumentId.entityId.size());
  url.append("/").append(box).append(kShow).append(DocumentId.messageId).append(kDocument).append(
      DocumentId.entityId);
  return url;
}

std::shared_ptr<box::Department> Document::GetDepartment() const { return FindDepartment(Box, DepartmentId); }

const std::shared_ptr<box::Box>& Document::GetCounteragentBox() const {
  if (ParticipantRole == kRoleNone && Direction == 3) return Box;
  if (ParticipantRole == kRoleProxy || ParticipantRole == kRoleRecipient) return FromBox;
  return ToBox;
}

bool Document::NeedReceipts() const {
  switch (ParticipantRole) {
    case kRoleSender:
      return ConfirmationMetadata->NeedsReceipt() || AmendmentRequestMetadata->NeedsReceipt() ||
             SenderReceiptMetadata->NeedsReceipt();
    case kRoleRecipient: {
      const auto& confirmation = RecipientReceiptMetadata->GetConfirmation();
      return RecipientReceiptMetadata->NeedsReceipt() || (confirmation && confirmation->NeedsReceipt()) ||
             ConfirmationMetadata->NeedsReceipt();
    }
    default:
      return false;
  }
}

std::string Document::GetMetadataValue(std::string_view key) const {
  const auto& item = Metadata.Find(key);
  return item ? item->GetValue() : std::string();
}

std::string Document::GetOneSDocumentId() const {
  std::lock_guard guard(cacheLock);
  return OneSDocumentId;
}

void Document::SetOneSDocumentId(std::string value) {
  std::lock_guard guard(cacheLock);
  OneSDocumentId = std::move(value);
}

std::optional<bool> Document::GetHasCustomPrintForm() const {
  std::lock_guard guard(cacheLock);
  return HasCustomPrintForm;
}

void Document::SetHasCustomPrintForm(bool value) {
  std::lock_guard guard(cacheLock);
  HasCustomPrintForm = value;
}

std::shared_ptr<zendra::message::EntitiesTree> Document::GetMessage() const {
  std::lock_guard guard(cacheLock);
  return Message;
}

void Document::SetMessage(std::shared_ptr<zendra::message::EntitiesTree> value) {
  std::lock_guard guard(cacheLock);
  Message = std::move(value);
}

std::span<const std::byte> Document::GetPrintForm() const {
  std::lock_guard guard(cacheLock);
  return PrintForm;
}

std::span<const std::byte> Document::SetPrintForm(std::vector<std::byte> bytes) {
  std::lock_guard guard(cacheLock);
  return StoreOnce(PrintForm, std::move(bytes));
}

std::span<const std::byte> Document::GetZipArchive() const {
  std::lock_guard guard(cacheLock);
  return ZipArchive;
}

std::span<const std::byte> Document::SetZipArchive(std::vector<std::byte> bytes) {
  std::lock_guard guard(cacheLock);
  return StoreOnce(ZipArchive, std::move(bytes));
}

}  // namespace core::zendra::document
