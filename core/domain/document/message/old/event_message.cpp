/*
 * Copies a feed message's box ids, message id and entities, then resolves an entity id to the top
 * of its parent chain by repeated linear searches.
 */
#include "core/domain/document/message/old/event_message.h"

#include "zendra/api/proto/events/events.pb.h"

namespace core::zendra::document::message::old {

EventMessage::EventMessage(const Zendra::Api::Proto::Events::Message& message)
    : toBoxId(message.toboxid()), fromBoxId(message.fromboxid()), messageId(message.messageid()) {
  entities.reserve(message.entities_size());
  for (const auto& entity : message.entities()) entities.push_back(std::make_shared<EventEntity>(entity));
}

std::shared_ptr<EventEntity> EventMessage::FindEntity(std::string_view entityId) const {
  std::string_view wanted = entityId;
  // Example: with entity A, and entity B whose parent is A, FindEntity("B") finds B, then finds A,
  // and returns A on the second step.
  for (std::size_t step = 0; step <= entities.size(); ++step) {
    std::shared_ptr<EventEntity> found;
    for (const auto& entity : entities)
      if (entity->GetEntityId() == wanted) {
        found = entity;
        break;
      }
    // An id that is not found returns empty at once.
    if (!found || found->GetParentEntityId().empty()) return found;
    wanted = found->GetParentEntityId();
  }
  return nullptr;
}

}  // namespace core::zendra::document::message::old
