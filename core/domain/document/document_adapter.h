#pragma once

#include <google/protobuf/repeated_ptr_field.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/document/document_id.h"
#include "core/domain/id/zendra_id.h"
#include "foundation/core/utils/datetime.h"
#include "zendra/api/proto/events/shared.pb.h"

namespace Zendra::Api::Proto::Documents {
class Document;
}
namespace Zendra::Api::Proto::Docflow {
class DocumentWithDocflowV3;
}
namespace core::zendra::content {
class CustomData;
}
namespace core::zendra::status_model {
class ExternalStatus;
}
namespace core::zendra::message {
class EntitiesTree;
}
namespace core::zendra::document::metadata {
class RecipientReceiptMetadata;
class SenderReceiptMetadata;
class ConfirmationMetadata;
class AmendmentRequestMetadata;
}  // namespace core::zendra::document::metadata

namespace core::zendra::document {

class DocumentGeneralStatus;
class ResolutionStatus;

// The flat record of one document, read from one of the service's three
// shapes: a document record, the document entity of a message's tree, or a
// docflow V3 reply. The document built on it adds what needs the box.
//
// Box ids and the packet id that are not GUIDs raise E_INVALID_GUID; a
// docflow status whose severity name is unknown raises
// E_UNSUPPORTED_ENUM_VALUE. The four receipt metadata are never empty.
class DocumentAdapter {
 public:
  explicit DocumentAdapter(const Zendra::Api::Proto::Documents::Document& document);
  // The root entity's document (its field 11), then the draft rules of its message.
  explicit DocumentAdapter(const zendra::message::EntitiesTree& tree);
  explicit DocumentAdapter(const Zendra::Api::Proto::Docflow::DocumentWithDocflowV3& document);
  // The same, taking the reply's texts instead of copying them.
  explicit DocumentAdapter(Zendra::Api::Proto::Docflow::DocumentWithDocflowV3&& document);
  DocumentAdapter(DocumentAdapter&&) noexcept;
  virtual ~DocumentAdapter();

  // The status name of the document's first typed metadata part, "" for none.
  static std::string GetStatusName(const Zendra::Api::Proto::Documents::Document& document);

  std::string TypeNamedId;
  std::string Function;
  std::string Version;
  std::optional<id::BoxId> FromBoxId;
  std::optional<id::BoxId> ToBoxId;
  id::BoxId ProxyBoxId{std::string_view()};
  std::string DepartmentId;
  std::string FromDepartmentId;
  std::string ToDepartmentId;
  std::string ProxyDepartmentId;
  std::string RouteId;
  document::DocumentId DocumentId{std::string(), std::string()};
  id::PacketId PackageId{std::string_view()};
  std::int32_t Direction = 0;
  std::vector<document::DocumentId> InitialDocumentIds;
  std::vector<document::DocumentId> SubordinateDocumentIds;
  std::string CustomDocumentId;
  document::DocumentId CreatedDocumentId{std::string(), std::string()};
  std::int32_t WorkflowId = 0;
  std::string EditingSettingId;
  core::utils::DateTime Timestamp;
  std::string Title;
  std::string FileName;
  std::vector<std::shared_ptr<content::CustomData>> CustomData;
  std::shared_ptr<DocumentGeneralStatus> DocflowStatus;
  std::shared_ptr<document::ResolutionStatus> ResolutionStatus;
  std::vector<std::shared_ptr<status_model::ExternalStatus>> LastExternalStatuses;
  std::int32_t RevocationStatus = 0;
  std::int32_t SenderSignatureStatus = 0;
  std::int32_t RecipientResponseStatus = 0;
  std::int32_t ProxySignatureStatus = 0;
  std::int32_t RoamingNotificationStatus = 0;
  std::string RoamingNotificationStatusDescription;
  google::protobuf::RepeatedPtrField<Zendra::Api::Proto::Events::MetadataItem> RawMetadata;
  std::shared_ptr<metadata::RecipientReceiptMetadata> RecipientReceiptMetadata;
  std::shared_ptr<metadata::SenderReceiptMetadata> SenderReceiptMetadata;
  std::shared_ptr<metadata::ConfirmationMetadata> ConfirmationMetadata;
  std::shared_ptr<metadata::AmendmentRequestMetadata> AmendmentRequestMetadata;
  bool IsRead = false;
  bool IsDeleted = false;
  bool IsTest = false;
  bool IsEncryptedContent = false;
  bool IsDraft = false;
  std::int32_t MessageType = 0;
  std::int32_t LockMode = 0;  // 1: the packet is not locked
  std::string IndexKey;
  std::string Status;
  std::int32_t Type = 0;
  std::string AttachmentVersion;

 private:
  void SetDefaultMetadata();
  void ReadDocflow(const Zendra::Api::Proto::Docflow::DocumentWithDocflowV3& reply);
};

}  // namespace core::zendra::document
