#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/document/message/old/event_entity.h"
#include "core/domain/id/zendra_id.h"

namespace Zendra::Api::Proto::Events {
class Message;
}

namespace core::zendra::document::message::old {

// A message of the box event feed: its entities, flat, in message order.
class EventMessage {
 public:
  // Box ids that are not GUIDs raise E_INVALID_GUID.
  explicit EventMessage(const Zendra::Api::Proto::Events::Message& message);

  // The top-level entity of the chain that the entity belongs to: the first
  // entity with the id, then its parents, climbed by id. Empty when an id is
  // not found, or when the parent links run in a loop (the climb stops after
  // as many steps as there are entities).
  std::shared_ptr<EventEntity> FindEntity(std::string_view entityId) const;

  const std::vector<std::shared_ptr<EventEntity>>& GetEntities() const { return entities; }
  const id::BoxId& GetToBoxId() const { return toBoxId; }
  const id::BoxId& GetFromBoxId() const { return fromBoxId; }
  const std::string& GetMessageId() const { return messageId; }

 private:
  std::vector<std::shared_ptr<EventEntity>> entities;
  id::BoxId toBoxId;
  id::BoxId fromBoxId;
  std::string messageId;
};

}  // namespace core::zendra::document::message::old
