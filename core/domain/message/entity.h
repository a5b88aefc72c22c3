#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <vector>

#include "core/domain/document/document_id.h"
#include "foundation/core/utils/datetime.h"
#include "zendra/api/proto/events/events.pb.h"

namespace core::zendra::message {

struct MessageInfo;

// One entity of a message (an attachment or a signature) with its links in
// the entity tree. Everything but the content is fixed once the tree is built
// and shared; the content may be stored later, once, from another thread.
class Entity {
 public:
  // Main documents and buyer titles read back as attachment type 68 ("Title").
  Entity(Zendra::Api::Proto::Events::Entity&& entity, std::shared_ptr<MessageInfo> info);
  Entity(const Zendra::Api::Proto::Events::Entity& entity, std::shared_ptr<MessageInfo> info);
  // A copy of `source` over `proto` (which replaces the source's data), with
  // the source's message, parent and children; its content is its own.
  Entity(const Entity& source, Zendra::Api::Proto::Events::Entity proto);
  // Frees the subtree without recursion, however deep it is.
  ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  // The entity's data. Its content field is read through GetContent while
  // other threads may store it; CopyProto copies the whole under the lock.
  const Zendra::Api::Proto::Events::Entity& Proto() const { return proto; }
  Zendra::Api::Proto::Events::Entity CopyProto() const;
  const std::shared_ptr<MessageInfo>& GetMessageInfo() const { return messageInfo; }
  const std::string& GetEntityId() const { return proto.entityid(); }
  // {the message id, the entity id}, made on each call: entities are many and
  // their document ids seldom asked.
  document::DocumentId GetDocumentId() const;
  const core::utils::DateTime& GetCreationTime() const { return creationTime; }

  // Empty for a root, or when the parent is gone.
  std::shared_ptr<Entity> GetParent() const { return parent.lock(); }
  void SetParent(const std::shared_ptr<Entity>& entity) { parent = entity; }
  void AddChild(std::shared_ptr<Entity> child) { children.push_back(std::move(child)); }
  void ReserveChildren(std::size_t count) { children.reserve(count); }
  const std::vector<std::shared_ptr<Entity>>& GetChildren() const { return children; }

  bool IsOfType(std::int32_t entityType) const;
  bool IsAttachmentOfType(std::int32_t attachmentType) const;
  // The first (last) child attachment of the type, or a static empty pointer.
  const std::shared_ptr<Entity>& FindAttachment(std::int32_t attachmentType) const;
  const std::shared_ptr<Entity>& FindLastAttachment(std::int32_t attachmentType) const;
  // The first child of the entity type, or a static empty pointer.
  const std::shared_ptr<Entity>& FindChild(std::int32_t entityType) const;
  bool HasAttachment(std::int32_t attachmentType) const;
  std::vector<std::shared_ptr<Entity>> GetAttachments(std::int32_t attachmentType) const;
  std::vector<std::shared_ptr<Entity>> GetChildrenOfType(std::int32_t entityType) const;

  // The content bytes, empty when there are none. A view stays valid while
  // the entity lives: content once stored is never replaced (see SetContent).
  std::span<const std::byte> GetContent() const;
  // The content without the lock, for code that runs once it is complete.
  const std::string& GetContentData() const { return proto.content().data(); }
  bool HasContent() const;
  // Stores the content bytes and their size. Content is stored once: storing
  // bytes equal to those held does nothing, and replacing non-empty content
  // with other bytes raises std::logic_error, since views of it may be held.
  void SetContent(const std::byte* data, std::size_t size);
  // The same, taking the bytes over instead of copying them.
  void SetContent(std::string data);

  // Computed on the first call, which may come from any thread. A revocation
  // request whose initiator box id is not a GUID raises E_INVALID_GUID.
  const std::string& GetAuthorUserId() const;

 private:
  void Prepare();

  Zendra::Api::Proto::Events::Entity proto;
  std::shared_ptr<MessageInfo> messageInfo;
  // Guards the content field, and the author cache while it is computed.
  mutable std::shared_mutex contentLock;
  std::weak_ptr<Entity> parent;
  std::vector<std::shared_ptr<Entity>> children;
  core::utils::DateTime creationTime;
  mutable std::optional<std::string> authorUserIdCache;
  mutable std::atomic<bool> authorUserIdReady{false};
};

}  // namespace core::zendra::message
