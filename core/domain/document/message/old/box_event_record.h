#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/domain/document/document_id.h"
#include "core/domain/id/zendra_id.h"
#include "foundation/core/utils/datetime.h"

namespace core::zendra::box {
class Box;
}

namespace core::zendra::document::message::old {

class EventMessage;

// One event of the box event feed: the document it concerns, what happened
// to it, and from which side.
class BoxEventRecord {
 public:
  // The direction is "Outbound" when the message came from `currentBox`, and
  // the counteragent is then its recipient; otherwise "Inbound" from the
  // sender. An unnamed document type reads as "".
  BoxEventRecord(const box::Box& currentBox, const std::string& documentEntityId, std::string eventId,
                 std::string entityId, core::utils::DateTime timestamp, std::int32_t documentType,
                 std::int32_t attachmentType, const EventMessage& message, std::string signatureEntityId,
                 std::string extraText);

  void SetSignatureEntityId(std::string value) { SignatureEntityId = std::move(value); }
  // The feed names a lone signature without an attachment type "Accept".
  void SetEventType(std::string value) { EventType = std::move(value); }

  const DocumentId& GetDocumentId() const { return Id; }
  const std::string& GetEventId() const { return EventId; }
  const std::string& GetEntityId() const { return EntityId; }
  const std::string& GetEventType() const { return EventType; }
  const std::string& GetDirection() const { return Direction; }
  const id::BoxId& GetCounteragentBoxId() const { return CounteragentBoxId; }
  const std::string& GetSignatureEntityId() const { return SignatureEntityId; }
  const std::string& GetExtraText() const { return ExtraText; }
  // In local time.
  core::utils::DateTime GetTimestamp() const { return Timestamp.ToLocalTime(); }
  const std::string& GetDocumentTypeName() const { return DocumentTypeName; }

 private:
  DocumentId Id;
  std::string EventId;
  std::string EntityId;
  std::string EventType;
  std::string Direction;
  id::BoxId CounteragentBoxId;
  std::string SignatureEntityId;
  std::string ExtraText;
  core::utils::DateTime Timestamp;
  std::string DocumentTypeName;
};

}  // namespace core::zendra::document::message::old
