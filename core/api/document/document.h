#pragma once

// A document of a box: the flat record read from the service, completed with
// what needs the box (its type description, the boxes and departments of the
// parties, the participant role, the pending signer, the web link and the
// typed metadata). Built once and shared through std::shared_ptr.
//
// It keeps only what is read after construction, and the texts and
// departments that few documents have in a block of their own, made only for
// a document that has one of them: a listing holds thousands of documents,
// and a document this size is still served from malloc's per-thread cache.
//
// Everything but the caches is fixed at construction. The caches (host id,
// custom print form flag, message, print form, archive) may be set by one
// thread while others read them, so they are kept under the document's lock:
// texts, flags and the message are handed out as copies or shared pointers,
// and the print form and the archive are stored once, so that a view of
// their bytes stays valid for the document's life. The lock is one of a
// small shared set, picked by the document's address, rather than a mutex
// in each of the thousands of documents a listing holds: it is held only to
// copy or swap a member, never while another document's lock is taken.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/document/document_adapter.h"
#include "core/domain/document/document_id.h"
#include "core/domain/document/metadata/metadata.h"
#include "core/domain/document_type/document_type.h"
#include "core/domain/id/zendra_id.h"

namespace core::zendra::box {
class Box;
class Department;
}  // namespace core::zendra::box

namespace core::zendra::document {

class Document {
 public:
  // Participant role: 0 none, 1 sender, 2 proxy, 3 recipient. Pending signer:
  // 0 nobody, 1 the sender, 2 the proxy, 3 the recipient.
  static constexpr int kRoleNone = 0;
  static constexpr int kRoleSender = 1;
  static constexpr int kRoleProxy = 2;
  static constexpr int kRoleRecipient = 3;

  // `box` is the box that loaded the document; `message` the entity tree it
  // came from, or empty. A type without titles raises std::out_of_range
  // "invalid vector subscript".
  Document(DocumentAdapter&& adapter, description::FlatDocumentTypeInfo typeInfo, std::shared_ptr<box::Box> box,
           std::shared_ptr<box::Box> fromBox, std::shared_ptr<box::Box> toBox, std::shared_ptr<box::Box> proxyBox,
           std::shared_ptr<zendra::message::EntitiesTree> message);
  Document(Document&& other) noexcept;
  ~Document();

  const document::DocumentId& GetDocumentId() const { return DocumentId; }
  const description::FlatDocumentTypeInfo& GetTypeInfo() const { return TypeInfo; }
  std::int32_t GetDirection() const { return Direction; }
  std::int32_t GetType() const { return Type; }
  const std::string& GetStatus() const { return Status; }
  const std::string& GetAttachmentVersion() const { return AttachmentVersion; }

  // The own box's department `DepartmentId`, looked up on each call.
  std::shared_ptr<box::Department> GetDepartment() const;
  const std::shared_ptr<box::Department>& GetFromDepartment() const {
    return rare ? rare->FromDepartment : kNoDepartment;
  }
  const std::shared_ptr<box::Department>& GetToDepartment() const { return rare ? rare->ToDepartment : kNoDepartment; }
  const std::shared_ptr<box::Department>& GetProxyDepartment() const {
    return rare ? rare->ProxyDepartment : kNoDepartment;
  }
  const std::shared_ptr<box::Box>& GetBox() const { return Box; }
  const std::shared_ptr<box::Box>& GetFromBox() const { return FromBox; }
  const std::shared_ptr<box::Box>& GetToBox() const { return ToBox; }
  const std::shared_ptr<box::Box>& GetProxyBox() const { return ProxyBox; }
  // The other party: the own box for an internal document nobody takes part
  // in, the sender for the proxy and the recipient, else the recipient.
  const std::shared_ptr<box::Box>& GetCounteragentBox() const;

  // The recipient's box as the record names it; empty when it names none.
  const std::optional<id::BoxId>& GetToBoxId() const { return ToBoxId; }

  const std::string& GetRouteId() const { return rare ? rare->RouteId : kNoText; }
  const std::string& GetCustomDocumentId() const { return rare ? rare->CustomDocumentId : kNoText; }
  const std::string& GetEditingSettingId() const { return rare ? rare->EditingSettingId : kNoText; }
  const std::string& GetFileName() const { return FileName; }
  const std::string& GetTitle() const { return Title; }
  const std::string& GetIndexKey() const { return IndexKey; }
  const id::PacketId& GetPackageId() const { return PackageId; }
  const std::vector<document::DocumentId>& GetInitialDocumentIds() const { return InitialDocumentIds; }
  const std::vector<document::DocumentId>& GetSubordinateDocumentIds() const { return SubordinateDocumentIds; }
  const document::DocumentId& GetCreatedDocumentId() const { return rare ? rare->CreatedDocumentId : kNoDocumentId; }
  std::int32_t GetWorkflowId() const { return WorkflowId; }
  const core::utils::DateTime& GetTimestamp() const { return Timestamp; }
  const std::vector<std::shared_ptr<content::CustomData>>& GetCustomData() const {
    return rare ? rare->CustomData : kNoCustomData;
  }
  const std::shared_ptr<DocumentGeneralStatus>& GetDocflowStatus() const { return DocflowStatus; }
  const std::shared_ptr<document::ResolutionStatus>& GetResolutionStatus() const { return ResolutionStatus; }
  const std::vector<std::shared_ptr<status_model::ExternalStatus>>& GetLastExternalStatuses() const {
    return rare ? rare->LastExternalStatuses : kNoExternalStatuses;
  }
  std::int32_t GetSenderSignatureStatus() const { return SenderSignatureStatus; }
  std::int32_t GetRecipientResponseStatus() const { return RecipientResponseStatus; }
  std::int32_t GetProxySignatureStatus() const { return ProxySignatureStatus; }
  std::int32_t GetRevocationStatus() const { return RevocationStatus; }
  std::int32_t GetRoamingNotificationStatus() const { return RoamingNotificationStatus; }
  const std::string& GetRoamingNotificationStatusDescription() const {
    return rare ? rare->RoamingNotificationStatusDescription : kNoText;
  }
  const metadata::RecipientReceiptMetadata& GetRecipientReceiptMetadata() const { return *RecipientReceiptMetadata; }
  const metadata::SenderReceiptMetadata& GetSenderReceiptMetadata() const { return *SenderReceiptMetadata; }
  const metadata::ConfirmationMetadata& GetConfirmationMetadata() const { return *ConfirmationMetadata; }
  const metadata::AmendmentRequestMetadata& GetAmendmentRequestMetadata() const { return *AmendmentRequestMetadata; }
  // The same records, for the objects that keep them.
  const std::shared_ptr<metadata::RecipientReceiptMetadata>& GetSharedRecipientReceiptMetadata() const {
    return RecipientReceiptMetadata;
  }
  const std::shared_ptr<metadata::SenderReceiptMetadata>& GetSharedSenderReceiptMetadata() const {
    return SenderReceiptMetadata;
  }
  const std::shared_ptr<metadata::ConfirmationMetadata>& GetSharedConfirmationMetadata() const {
    return ConfirmationMetadata;
  }
  const std::shared_ptr<metadata::AmendmentRequestMetadata>& GetSharedAmendmentRequestMetadata() const {
    return AmendmentRequestMetadata;
  }

  bool IsRead() const { return Read; }
  bool IsDeleted() const { return Deleted; }
  bool IsTest() const { return Test; }
  bool IsEncryptedContent() const { return EncryptedContent; }
  bool IsDraft() const { return Draft; }
  // The lock mode; the packet is locked when it is not 1.
  std::int32_t IsLockedPackage() const { return LockMode; }
  std::int32_t GetMessageType() const { return MessageType; }
  int GetParticipantRole() const { return ParticipantRole; }
  int GetPendingSigner() const { return PendingSigner; }
  // The role whose signature this box owes now (0 none): the pending signer
  // under the name the patch creators use.
  int GetAwaitedSignerRole() const { return PendingSigner; }
  // Whether a receipt, confirmation or amendment answer is still owed by us.
  bool NeedReceipts() const;

  // The value under `key`, "" when the title does not describe it or the
  // document does not carry it.
  std::string GetMetadataValue(std::string_view key) const;
  const metadata::MetadataContainer& GetMetadata() const { return Metadata; }
  // The document's page in the service's web interface, "" without a box.
  std::string GetPathUrl() const;

  std::string GetOneSDocumentId() const;
  void SetOneSDocumentId(std::string value);
  std::optional<bool> GetHasCustomPrintForm() const;
  void SetHasCustomPrintForm(bool value);
  std::shared_ptr<zendra::message::EntitiesTree> GetMessage() const;
  void SetMessage(std::shared_ptr<zendra::message::EntitiesTree> value);
  // Empty until stored. The first bytes stored stay: a later Set keeps them
  // and returns their view, so every view handed out stays valid while the
  // document lives. Storing empty bytes stores nothing.
  std::span<const std::byte> GetPrintForm() const;
  std::span<const std::byte> SetPrintForm(std::vector<std::byte> bytes);
  std::span<const std::byte> GetZipArchive() const;
  std::span<const std::byte> SetZipArchive(std::vector<std::byte> bytes);

 private:
  // What few documents have; made only for a document that has any of it.
  struct Rare {
    std::string DepartmentId;
    std::string RouteId;
    std::string CustomDocumentId;
    std::string EditingSettingId;
    std::string RoamingNotificationStatusDescription;
    document::DocumentId CreatedDocumentId{std::string(), std::string()};
    std::shared_ptr<box::Department> FromDepartment;
    std::shared_ptr<box::Department> ToDepartment;
    std::shared_ptr<box::Department> ProxyDepartment;
    std::vector<std::shared_ptr<content::CustomData>> CustomData;
    std::vector<std::shared_ptr<status_model::ExternalStatus>> LastExternalStatuses;
  };

  inline static const std::string kNoText;
  inline static const document::DocumentId kNoDocumentId{std::string(), std::string()};
  inline static const std::shared_ptr<box::Department> kNoDepartment;
  inline static const std::vector<std::shared_ptr<content::CustomData>> kNoCustomData;
  inline static const std::vector<std::shared_ptr<status_model::ExternalStatus>> kNoExternalStatuses;

  void ComputeRoles();

  description::FlatDocumentTypeInfo TypeInfo;
  document::DocumentId DocumentId;
  id::PacketId PackageId;
  std::optional<id::BoxId> ToBoxId;
  std::string Title;
  std::string FileName;
  std::string IndexKey;
  std::string Status;
  std::string AttachmentVersion;
  std::vector<document::DocumentId> InitialDocumentIds;
  std::vector<document::DocumentId> SubordinateDocumentIds;
  std::shared_ptr<DocumentGeneralStatus> DocflowStatus;
  std::shared_ptr<document::ResolutionStatus> ResolutionStatus;
  std::shared_ptr<metadata::RecipientReceiptMetadata> RecipientReceiptMetadata;
  std::shared_ptr<metadata::SenderReceiptMetadata> SenderReceiptMetadata;
  std::shared_ptr<metadata::ConfirmationMetadata> ConfirmationMetadata;
  std::shared_ptr<metadata::AmendmentRequestMetadata> AmendmentRequestMetadata;
  std::shared_ptr<box::Box> Box;
  std::shared_ptr<box::Box> FromBox;
  std::shared_ptr<box::Box> ToBox;
  std::shared_ptr<box::Box> ProxyBox;
  std::unique_ptr<Rare> rare;
  metadata::MetadataContainer Metadata;
  core::utils::DateTime Timestamp;
  std::int32_t Direction = 0;
  std::int32_t WorkflowId = 0;
  std::int32_t RevocationStatus = 0;
  std::int32_t SenderSignatureStatus = 0;
  std::int32_t RecipientResponseStatus = 0;
  std::int32_t ProxySignatureStatus = 0;
  std::int32_t RoamingNotificationStatus = 0;
  std::int32_t MessageType = 0;
  std::int32_t LockMode = 0;
  std::int32_t Type = 0;
  int ParticipantRole = kRoleNone;
  int PendingSigner = 0;
  bool Read = false;
  bool Deleted = false;
  bool Test = false;
  bool EncryptedContent = false;
  bool Draft = false;

  // What the host may store on a document after it is made, and the message
  // it came from; few documents of a listing ever get any of it, so it is
  // made on the first store.
  struct Stored {
    std::shared_ptr<zendra::message::EntitiesTree> Message;
    std::string OneSDocumentId;
    std::optional<bool> HasCustomPrintForm;
    std::vector<std::byte> PrintForm;
    std::vector<std::byte> ZipArchive;
  };
  // The block to store into, made under the lock when there is none.
  Stored& Store();
  // This document's lock.
  std::mutex& CacheLock() const;

  std::unique_ptr<Stored> stored;
};

}  // namespace core::zendra::document
