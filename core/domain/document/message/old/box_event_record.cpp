/*
 * Builds one record of the box event feed from a feed message. The document id pairs the message
 * id with the document's entity id, and the event type comes from the attachment type. The
 * direction and the counteragent both follow from comparing the sender box with the current box.
 */
#include "core/domain/document/message/old/box_event_record.h"

#include <utility>

#include "core/domain/box/box.h"
#include "core/domain/document/message/old/event_message.h"
#include "core/domain/message/event_types.h"
#include "core/names/document_type_names.h"

namespace core::zendra::document::message::old {
namespace {

// Compares the box ids by their text.
bool Outbound(const box::Box& currentBox, const EventMessage& message) {
  return message.GetFromBoxId().Text() == currentBox.GetBoxId().Text();
}

}  // namespace

// Outbound is evaluated separately for Direction and for the counteragent, but both calls see the
// same inputs, so the two always agree.
BoxEventRecord::BoxEventRecord(const box::Box& currentBox, const std::string& documentEntityId, std::string eventId,
                               std::string entityId, core::utils::DateTime timestamp, std::int32_t documentType,
                               std::int32_t attachmentType, const EventMessage& message, std::string signatureEntityId,
                               std::string extraText)
    : Id(message.GetMessageId(), documentEntityId),
      EventId(std::move(eventId)),
      EntityId(std::move(entityId)),
      EventType(zendra::message::GetEventType(attachmentType)),
      Direction(Outbound(currentBox, message) ? "Outbound" : "Inbound"),
      CounteragentBoxId(Outbound(currentBox, message) ? message.GetToBoxId() : message.GetFromBoxId()),
      SignatureEntityId(std::move(signatureEntityId)),
      ExtraText(std::move(extraText)),
      Timestamp(std::move(timestamp)),
      DocumentTypeName(EnumToString<DocumentKind>(documentType)) {}

}  // namespace core::zendra::document::message::old
