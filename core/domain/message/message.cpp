#include "core/domain/message/message.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>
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
  // What the linking reads of each entity is gathered while the entity is
  // made, so that sorting and lookups run over compact arrays.
  struct IdEntry {
    std::uint64_t prefix;
    std::string_view id;
    std::size_t index;
  };
  const auto idLess = [](const IdEntry& a, const IdEntry& b) {
    return a.prefix != b.prefix ? a.prefix < b.prefix : a.id < b.id;
  };
  std::vector<std::shared_ptr<Entity>> entities;
  std::vector<std::int64_t> keys;
  std::vector<IdEntry> byId;
  std::vector<IdEntry> parentIds;
  entities.reserve(protos.size());
  keys.reserve(protos.size());
  byId.reserve(protos.size());
  for (const auto& proto : protos) {
    if (proto.entitytype() == kAttachment && proto.attachmenttype() == kDeliveryFailureNotification) continue;
    const std::size_t index = entities.size();
    keys.push_back(CreationKey(proto));
    entities.push_back(std::make_shared<Entity>(proto, messageInfo));
    const Entity& entity = *entities.back();
    byId.push_back({IdPrefix(entity.GetEntityId()), entity.GetEntityId(), index});
    const std::string& parentId = entity.Proto().parententityid();
    if (!parentId.empty()) parentIds.push_back({IdPrefix(parentId), parentId, index});
  }
  const std::size_t count = entities.size();

  // Creation order; equal times keep their input order.
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

  // Every entity by id; equal ids stay in input order, so the last of a run
  // is the later entity, which is the one a parent id names.
  std::stable_sort(byId.begin(), byId.end(), idLess);

  std::vector<std::size_t> parents(count, kNoParent);
  std::vector<std::uint32_t> childCounts(count, 0);
  for (const IdEntry& parentId : parentIds) {
    auto after = std::upper_bound(byId.begin(), byId.end(), parentId, idLess);
    if (after == byId.begin() || (after - 1)->id != parentId.id) ThrowMissingParent();
    parents[parentId.index] = (after - 1)->index;
    ++childCounts[(after - 1)->index];
  }

  // Parent links that run in a loop are treated as a missing parent, before
  // any link is made, so that no cycle of owners is ever formed. Each entity
  // is climbed from once: O(count). The climb also finds each entity's root.
  constexpr std::size_t kUnseen = kNoParent - 1;
  constexpr std::size_t kOnPath = kNoParent - 2;
  std::vector<std::size_t> roots(count, kUnseen);
  std::vector<std::size_t> path;
  for (std::size_t start = 0; start < count; ++start) {
    std::size_t at = start;
    while (roots[at] == kUnseen) {
      roots[at] = kOnPath;
      path.push_back(at);
      if (parents[at] == kNoParent) break;
      at = parents[at];
    }
    if (roots[at] == kOnPath && parents[at] != kNoParent) ThrowMissingParent();
    const std::size_t root = roots[at] == kOnPath ? at : roots[at];
    for (std::size_t visited : path) roots[visited] = root;
    path.clear();
  }

  for (std::size_t i = 0; i < count; ++i) entities[i]->ReserveChildren(childCounts[i]);
  for (std::size_t i : order) {
    if (parents[i] == kNoParent) continue;
    const std::shared_ptr<Entity>& parent = entities[parents[i]];
    parent->AddChild(entities[i]);
    entities[i]->SetParent(parent);
  }

  std::vector<std::uint32_t> treeOfRoot(count, 0);
  for (std::size_t i : order) {
    if (parents[i] != kNoParent) continue;
    treeOfRoot[i] = static_cast<std::uint32_t>(trees.size());
    trees.push_back(std::make_shared<EntitiesTree>(messageInfo, entities[i]));
  }

  // An id held by several trees names the later tree.
  std::vector<std::pair<std::string_view, std::uint32_t>> treeIndex;
  treeIndex.reserve(byId.size());
  for (const IdEntry& entry : byId) {
    const std::uint32_t tree = treeOfRoot[roots[entry.index]];
    if (!treeIndex.empty() && treeIndex.back().first == entry.id)
      treeIndex.back().second = std::max(treeIndex.back().second, tree);
    else
      treeIndex.emplace_back(entry.id, tree);
  }
  treesByEntity.AssignSorted(std::move(treeIndex));
}

std::shared_ptr<EntitiesTree> Message::FindTree(std::string_view entityId) const {
  const std::uint32_t* index = treesByEntity.Find(entityId);
  return index ? trees[*index] : nullptr;
}

}  // namespace core::zendra::message
