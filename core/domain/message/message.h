#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/domain/message/id_index.h"

namespace Zendra::Api::Proto::Events {
class Message;
class Template;
}  // namespace Zendra::Api::Proto::Events

namespace core::zendra::box {
class Box;
}

namespace core::zendra::message {

class EntitiesTree;
struct MessageInfo;

// A letter, draft or template as a forest of entity trees, one per top-level
// entity, in the creation order of their roots; children stand in creation
// order. Delivery-failure notifications (attachment type 6) are left out.
//
// An entity whose parent id names no entity of the message, or whose parent
// links run in a loop, makes construction raise std::out_of_range
// "invalid map<K, T> key"; nothing of the message is kept.
class Message {
 public:
  // `box` is the box the message was read in; it may be empty.
  Message(const std::shared_ptr<box::Box>& box, std::shared_ptr<const Zendra::Api::Proto::Events::Message> message);
  Message(const std::shared_ptr<box::Box>& box, std::shared_ptr<const Zendra::Api::Proto::Events::Template> templ);
  explicit Message(std::shared_ptr<const Zendra::Api::Proto::Events::Message> message)
      : Message(nullptr, std::move(message)) {}
  explicit Message(std::shared_ptr<const Zendra::Api::Proto::Events::Template> templ)
      : Message(nullptr, std::move(templ)) {}

  const std::shared_ptr<MessageInfo>& GetMessageInfo() const { return messageInfo; }
  const std::vector<std::shared_ptr<EntitiesTree>>& GetTrees() const { return trees; }
  // The tree that holds the entity, or empty.
  std::shared_ptr<EntitiesTree> FindTree(std::string_view entityId) const;

 private:
  template <class Entities>
  void Build(const Entities& entities);

  std::shared_ptr<MessageInfo> messageInfo;
  std::vector<std::shared_ptr<EntitiesTree>> trees;
  // Entity id to the index of the tree that holds it.
  IdIndex<std::uint32_t> treesByEntity;
};

}  // namespace core::zendra::message
