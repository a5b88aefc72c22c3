#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "core/domain/document/message/entity_node_type.h"
#include "core/domain/message/id_index.h"

namespace core::zendra::message {

class Entity;
struct MessageInfo;

// One top-level entity of a message and everything below it.
//
// The walks go from the root, each entity before its children, children in
// stored order, and report the entities their classification accepts. They
// use no recursion, so a tree of any depth can be walked.
class EntitiesTree {
 public:
  using Callback = std::function<void(std::shared_ptr<Entity>, document::message::EntityNodeType)>;

  // Records the root and every entity below it; an id met twice keeps the
  // later entity.
  EntitiesTree(std::shared_ptr<MessageInfo> info, std::shared_ptr<Entity> root);

  const std::shared_ptr<MessageInfo>& GetMessageInfo() const { return messageInfo; }
  const std::shared_ptr<Entity>& GetRoot() const { return root; }
  // The entity of the tree with that id, or empty.
  std::shared_ptr<Entity> FindEntity(std::string_view entityId) const;
  const IdIndex<std::weak_ptr<Entity>>& GetEntities() const { return entities; }

  // Every entity, as Unknown.
  void ForEachEntity(const Callback& callback) const;
  // Attachments of type 75, as ExternalStatus.
  void ForEachExternalStatus(const Callback& callback) const;
  // Attachments of type 77, as Unknown. Each is reported as a copy whose
  // power-of-attorney information has that of its type-78 child attachments
  // merged in; the tree itself is never changed.
  void ForEachPowerOfAttorney(const Callback& callback) const;
  void ForEachResolutionRequest(const Callback& callback) const;
  void ForEachResolutionRequestDenial(const Callback& callback) const;
  // Attachments with a file name, as Unknown.
  void ForEachFile(const Callback& callback) const;
  void ForEachResolution(const Callback& callback) const;

 private:
  // Pre-order; `accept` tells whether to report an entity and sets its type.
  template <class Accept, class Report>
  void Walk(Accept&& accept, Report&& report) const;

  std::shared_ptr<MessageInfo> messageInfo;
  std::shared_ptr<Entity> root;
  IdIndex<std::weak_ptr<Entity>> entities;
};

}  // namespace core::zendra::message
