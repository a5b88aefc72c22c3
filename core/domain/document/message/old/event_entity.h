#pragma once

#include <cstdint>
#include <string>

namespace Zendra::Api::Proto::Events {
class Entity;
}

namespace core::zendra::document::message::old {

// One entity of a message of the box event feed.
class EventEntity {
 public:
  explicit EventEntity(const Zendra::Api::Proto::Events::Entity& entity);

  const std::string& GetEntityId() const { return entityId; }
  const std::string& GetParentEntityId() const { return parentEntityId; }
  std::int32_t GetDocumentType() const { return documentType; }

 private:
  std::string entityId;
  std::string parentEntityId;
  std::int32_t documentType;  // 0 when the entity embeds no document
};

}  // namespace core::zendra::document::message::old
