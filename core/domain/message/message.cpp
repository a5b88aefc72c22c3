#include "core/domain/message/message.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/message_info.h"
#include "zendra/api/proto/events/events.pb.h"

namespace core::zendra::message {

namespace {

constexpr std::int32_t kAttachment = 1;
constexpr std::int32_t kDeliveryFailureNotification = 6;
constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

[[noreturn]] void ThrowMissingParent() { throw std::out_of_range("invalid map<K, T> key"); }

// The creation time to the millisecond, as the entity's DateTime holds it.
std::int64_t CreationKey(const Zendra::Api::Proto::Events::Entity& entity) {
  const std::int64_t ticks = entity.has_creationtimeticks() ? entity.creationtimeticks() : 0;
  return ticks > 0 ? ticks / 10000 : 0;
}

}  // namespace

Message::Message(const std::shared_ptr<box::Box>& box,
                 std::shared_ptr<const Zendra::Api::Proto::Events::Message> message)
    : messageInfo(std::make_shared<MessageInfo>(message, box)) {
  Build(message->entities());
}

Message::Message(const std::shared_ptr<box::Box>& box,
                 std::shared_ptr<const Zendra::Api::Proto::Events::Template> templ)
    : messageInfo(std::make_shared<MessageInfo>(templ, box)) {
  Build(templ->entities());
}

template <class Entities>
void Message::Build(const Entities& protos) {
  std::vector<std::shared_ptr<Entity>> entities;
  std::vector<std::int64_t> keys;
  entities.reserve(protos.size());
  keys.reserve(protos.size());
  for (const auto& proto : protos) {
    if (proto.entitytype() == kAttachment && proto.attachmenttype() == kDeliveryFailureNotification) continue;
    keys.push_back(CreationKey(proto));
    entities.push_back(std::make_shared<Entity>(proto, messageInfo));
  }
  const std::size_t count = entities.size();

  // Creation order; equal times keep their input order.
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

  // By id; a repeated id names the later entity.
  std::unordered_map<std::string_view, std::size_t> byId;
  byId.reserve(count);
  for (std::size_t i = 0; i < count; ++i) byId.insert_or_assign(std::string_view(entities[i]->GetEntityId()), i);

  std::vector<std::size_t> parents(count, kNoParent);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& parentId = entities[i]->Proto().parententityid();
    if (parentId.empty()) continue;
    auto it = byId.find(parentId);
    if (it == byId.end()) ThrowMissingParent();
    parents[i] = it->second;
  }

  // Parent links that run in a loop are treated as a missing parent, before
  // any link is made, so that no cycle of owners is ever formed. Each entity
  // is climbed from once: O(count).
  enum : std::uint8_t { kUnseen, kOnPath, kRooted };
  std::vector<std::uint8_t> state(count, kUnseen);
  std::vector<std::size_t> path;
  for (std::size_t start = 0; start < count; ++start) {
    std::size_t at = start;
    while (at != kNoParent && state[at] == kUnseen) {
      state[at] = kOnPath;
      path.push_back(at);
      at = parents[at];
    }
    if (at != kNoParent && state[at] == kOnPath) ThrowMissingParent();
    for (std::size_t visited : path) state[visited] = kRooted;
    path.clear();
  }

  for (std::size_t i : order) {
    if (parents[i] == kNoParent) continue;
    const std::shared_ptr<Entity>& parent = entities[parents[i]];
    parent->AddChild(entities[i]);
    entities[i]->SetParent(parent);
  }
  for (std::size_t i : order) {
    if (parents[i] != kNoParent) continue;
    auto tree = std::make_shared<EntitiesTree>(messageInfo, entities[i]);
    for (const auto& [id, entity] : tree->GetEntities()) treesByEntity.insert_or_assign(id, tree);
    trees.push_back(std::move(tree));
  }
}

std::shared_ptr<EntitiesTree> Message::FindTree(std::string_view entityId) const {
  auto it = treesByEntity.find(entityId);
  return it == treesByEntity.end() ? nullptr : it->second.lock();
}

}  // namespace core::zendra::message
