/*
 * Wraps one entity message with its message information, parent and children, and answers
 * questions about its type, attachments and content. Construction folds main-document and
 * recipient-title attachment types into one title type and creates the content field. Non-empty
 * content is set once, under a reader-writer lock that the content readers also take; the author
 * user id is computed once and cached, and destruction frees a deep subtree without nested
 * destructor calls.
 */
#include "core/domain/message/entity.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include "core/domain/id/zendra_id.h"
#include "core/domain/message/event_types.h"
#include "core/domain/message/message_info.h"

namespace core::zendra::message {

namespace {

constexpr std::int32_t kAttachment = 1;
constexpr std::int32_t kSignature = 2;
constexpr std::int32_t kTitle = 68;

// A static empty pointer lets the Find methods return a reference even when nothing matches.
const std::shared_ptr<Entity>& NoEntity() {
  static const std::shared_ptr<Entity> empty;
  return empty;
}

core::utils::DateTime CreationTimeOf(const Zendra::Api::Proto::Events::Entity& proto) {
  // Without ticks the creation time is a default DateTime rather than a time at tick zero.
  if (!proto.has_creationtimeticks()) return core::utils::DateTime();
  return core::utils::DateTime(static_cast<std::int64_t>(proto.creationtimeticks()), core::utils::DateTime::kUtc);
}

}  // namespace

Entity::Entity(Zendra::Api::Proto::Events::Entity&& entity, std::shared_ptr<MessageInfo> info)
    : proto(std::move(entity)), messageInfo(std::move(info)), creationTime(CreationTimeOf(proto)) {
  Prepare();
}

Entity::Entity(const Zendra::Api::Proto::Events::Entity& entity, std::shared_ptr<MessageInfo> info)
    : proto(entity), messageInfo(std::move(info)), creationTime(CreationTimeOf(proto)) {
  Prepare();
}

void Entity::Prepare() {
  // After this both kinds read back as attachment type kTitle in every type test.
  if (IsMainDocumentType(proto.attachmenttype()) || IsRecipientTitleType(proto.attachmenttype()))
    proto.set_attachmenttype(static_cast<Zendra::Api::Proto::Events::AttachmentType>(kTitle));
  // The content field exists from the start, so that storing content later
  // changes only the content message and never the presence bits that
  // readers of the other fields read without the lock.
  proto.mutable_content();
}

document::DocumentId Entity::GetDocumentId() const {
  return document::DocumentId(messageInfo->messageId, proto.entityid());
}

// Shares message information, parent, children and creation time with the source but holds the
// replacement message; Prepare is not run on it.
Entity::Entity(const Entity& source, Zendra::Api::Proto::Events::Entity replacement)
    : proto(std::move(replacement)),
      messageInfo(source.messageInfo),
      parent(source.parent),
      children(source.children),
      creationTime(source.creationTime) {}

Entity::~Entity() {
  // Children are released from a local list instead of by recursion: for A over B over C, B is
  // popped with one owner, hands C to the list and is destroyed childless.
  std::vector<std::shared_ptr<Entity>> pending = std::move(children);
  while (!pending.empty()) {
    std::shared_ptr<Entity> last = std::move(pending.back());
    pending.pop_back();
    // Only the last owner takes the grandchildren over; its own destructor
    // then finds no children left.
    if (last.use_count() == 1)
      for (auto& child : last->children) pending.push_back(std::move(child));
  }
}

Zendra::Api::Proto::Events::Entity Entity::CopyProto() const {
  std::shared_lock lock(contentLock);
  return proto;
}

bool Entity::IsOfType(std::int32_t entityType) const { return proto.entitytype() == entityType; }

bool Entity::IsAttachmentOfType(std::int32_t attachmentType) const {
  // Both the entity type and the attachment type must match, so a signature never counts as an
  // attachment.
  return proto.entitytype() == kAttachment && proto.attachmenttype() == attachmentType;
}

const std::shared_ptr<Entity>& Entity::FindAttachment(std::int32_t attachmentType) const {
  for (const auto& child : children)
    if (child->IsAttachmentOfType(attachmentType)) return child;
  return NoEntity();
}

const std::shared_ptr<Entity>& Entity::FindLastAttachment(std::int32_t attachmentType) const {
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->IsAttachmentOfType(attachmentType)) return *it;
  return NoEntity();
}

const std::shared_ptr<Entity>& Entity::FindChild(std::int32_t entityType) const {
  for (const auto& child : children)
    if (child->IsOfType(entityType)) return child;
  return NoEntity();
}

bool Entity::HasAttachment(std::int32_t attachmentType) const { return FindAttachment(attachmentType) != nullptr; }

std::vector<std::shared_ptr<Entity>> Entity::GetAttachments(std::int32_t attachmentType) const {
  std::vector<std::shared_ptr<Entity>> found;
  for (const auto& child : children)
    if (child->IsAttachmentOfType(attachmentType)) found.push_back(child);
  return found;
}

std::vector<std::shared_ptr<Entity>> Entity::GetChildrenOfType(std::int32_t entityType) const {
  std::vector<std::shared_ptr<Entity>> found;
  for (const auto& child : children)
    if (child->IsOfType(entityType)) found.push_back(child);
  return found;
}

std::span<const std::byte> Entity::GetContent() const {
  std::shared_lock lock(contentLock);
  if (!proto.has_content()) return {};
  const std::string& data = proto.content().data();
  return {reinterpret_cast<const std::byte*>(data.data()), data.size()};
}

bool Entity::HasContent() const {
  std::shared_lock lock(contentLock);
  // Requires a recorded size above zero and data present; stored empty data reports no content.
  return proto.has_content() && proto.content().size() > 0 && proto.content().has_data();
}

void Entity::SetContent(const std::byte* data, std::size_t size) {
  SetContent(std::string(reinterpret_cast<const char*>(data), size));
}

void Entity::SetContent(std::string data) {
  std::unique_lock lock(contentLock);
  // Repeating the same bytes is a no-op and different bytes throw; stored empty data counts as
  // unset and may be replaced.
  if (proto.has_content() && !proto.content().data().empty()) {
    if (proto.content().data() == data) return;
    throw std::logic_error("entity content is already set");
  }
  auto* content = proto.mutable_content();  // present since construction
  const auto size = data.size();
  content->set_data(std::move(data));
  content->set_size(static_cast<std::int32_t>(size));
}

const std::string& Entity::GetAuthorUserId() const {
  // Acquire pairs with the release store below, so a reader that sees the flag also sees the
  // cached string.
  if (authorUserIdReady.load(std::memory_order_acquire)) return *authorUserIdCache;
  // Computed once, under the entity's lock, so that threads may ask at once.
  std::unique_lock lock(contentLock);
  if (authorUserIdCache) return *authorUserIdCache;
  std::string author;
  if (proto.has_authoruserid()) {
    bool foreignRevocation = false;
    // The message information's box id is its recipient box.
    if (IsAttachmentOfType(29)) {
      const std::string& initiator = proto.revocationrequestinfo().initiatorboxid();
      // Both ids go through GUID normalisation, so letter case and missing dashes do not matter;
      // an initiator that is not a GUID raises the GUID exception here.
      foreignRevocation = !(id::ZendraId(initiator.data(), initiator.size()) == messageInfo->toBoxId);
    }
    if (!foreignRevocation) author = proto.authoruserid();
  } else if (IsAttachmentOfType(28) || IsAttachmentOfType(4)) {
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if ((*it)->IsOfType(kSignature)) {
        author = (*it)->proto.authoruserid();
        break;
      }
    }
  }
  authorUserIdCache = std::move(author);
  // The flag is set only after the cache holds the string, so the fast path never reads an unset
  // cache.
  authorUserIdReady.store(true, std::memory_order_release);
  return *authorUserIdCache;
}

}  // namespace core::zendra::message
