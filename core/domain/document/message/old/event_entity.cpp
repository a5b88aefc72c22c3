/*
 * Copies the three fields the event feed needs from a proto entity, reading the document type only
 * when document info is present.
 */
#include "core/domain/document/message/old/event_entity.h"

#include "zendra/api/proto/events/events.pb.h"

namespace core::zendra::document::message::old {

EventEntity::EventEntity(const Zendra::Api::Proto::Events::Entity& entity)
    : entityId(entity.entityid()),
      parentEntityId(entity.parententityid()),
      documentType(entity.has_documentinfo() ? entity.documentinfo().documenttype() : 0) {}

}  // namespace core::zendra::document::message::old
