/*
 * Classifies the entities of one message tree. The constructor walks the tree once and indexes
 * every entity by id through weak pointers, so the index never keeps an entity alive. Each ForEach
 * method runs the same iterative pre-order Walk with its own acceptance rule, which decides
 * whether an entity is reported and sets its node type for the callback.
 */
#include "core/domain/message/entities_tree.h"

#include <utility>
#include <vector>

#include "core/domain/message/entity.h"

namespace core::zendra::message {

using document::message::EntityNodeType;

namespace {

constexpr std::int32_t kAttachment = 1;
constexpr std::int32_t kSignature = 2;

// An entity with a type-69 child attachment is skipped by every walk that checks this.
bool HasCancellation(const Entity& entity) { return entity.HasAttachment(69); }

// False for an empty parent, so a root never counts as being under a revocation.
bool IsRevocation(const std::shared_ptr<Entity>& parent) { return parent && parent->IsAttachmentOfType(29); }

// The node type of a resolution request by its request type, where `request`
// is the type given to a type-0 request outside a revocation.
EntityNodeType RequestNodeType(const Entity& entity, bool underRevocation, EntityNodeType request) {
  // Request type 1 under a revocation gives RevocationSignatureRequest and outside one
  // SignatureRequest; type 3 gives Custom either way, and any unlisted type gives Unknown.
  switch (entity.Proto().resolutionrequestinfo().requesttype()) {
    case 0:
      return underRevocation ? EntityNodeType::RevocationAgreementRequest : request;
    case 1:
      return underRevocation ? EntityNodeType::RevocationSignatureRequest : EntityNodeType::SignatureRequest;
    case 2:
      return underRevocation ? EntityNodeType::RevocationApprovementSignatureRequest
                             : EntityNodeType::ApprovementSignatureRequest;
    case 3:
      return EntityNodeType::Custom;
    default:
      return EntityNodeType::Unknown;
  }
}

// The entities still to visit: on the stack while there are few, so that a
// walk of a usual tree allocates nothing.
class PendingStack {
 public:
  bool Empty() const { return size == 0; }
  void Push(const std::shared_ptr<Entity>* entity) {
    // The first 64 entries fill the local array and later ones go to spilled, so an entry's
    // position tells where it lives.
    if (size < kLocal)
      local[size] = entity;
    else
      spilled.push_back(entity);
    ++size;
  }
  const std::shared_ptr<Entity>* Pop() {
    // Decrementing first makes size the popped entry's position: after 65 pushes the pop sees 64,
    // not below kLocal, and takes spilled.back(); callers check Empty before popping.
    --size;
    if (size < kLocal) return local[size];
    const std::shared_ptr<Entity>* entity = spilled.back();
    spilled.pop_back();
    return entity;
  }

 private:
  static constexpr std::size_t kLocal = 64;
  const std::shared_ptr<Entity>* local[kLocal];
  std::vector<const std::shared_ptr<Entity>*> spilled;
  std::size_t size = 0;
};

std::int32_t ResolutionType(const Entity& entity) {
  const auto& proto = entity.Proto();
  // -1 without resolution information, which matches neither resolution type 1 nor 2 in the walks.
  return proto.has_resolutioninfo() ? proto.resolutioninfo().resolutiontype() : -1;
}

}  // namespace

EntitiesTree::EntitiesTree(std::shared_ptr<MessageInfo> info, std::shared_ptr<Entity> root)
    : messageInfo(std::move(info)), root(std::move(root)) {
  // An always-true acceptance indexes every entity, the root included, by its entity id.
  Walk([](const Entity&, EntityNodeType&) { return true; },
       [&](const std::shared_ptr<Entity>& entity, EntityNodeType) { entities.Add(entity->GetEntityId(), entity); });
  entities.Seal();
}

std::shared_ptr<Entity> EntitiesTree::FindEntity(std::string_view entityId) const {
  // Empty when the id is unknown or when the entity has already been destroyed, since the index
  // holds weak pointers.
  const std::weak_ptr<Entity>* entity = entities.Find(entityId);
  return entity ? entity->lock() : nullptr;
}

template <class Accept, class Report>
void EntitiesTree::Walk(Accept&& accept, Report&& report) const {
  if (!root) return;
  PendingStack pending;
  pending.Push(&root);
  while (!pending.Empty()) {
    const std::shared_ptr<Entity>& entity = *pending.Pop();
    const auto& children = entity->GetChildren();
    // Children are pushed last first so they pop in stored order: root R with children A and B,
    // and C under A, is visited R, A, C, B.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.Push(&*it);
    EntityNodeType type = EntityNodeType::Unknown;
    if (accept(*entity, type)) report(entity, type);
  }
}

void EntitiesTree::ForEachEntity(const Callback& callback) const {
  Walk([](const Entity&, EntityNodeType&) { return true; }, callback);
}

void EntitiesTree::ForEachExternalStatus(const Callback& callback) const {
  Walk(
      [](const Entity& entity, EntityNodeType& type) {
        type = EntityNodeType::ExternalStatus;
        return entity.IsAttachmentOfType(75);
      },
      callback);
}

void EntitiesTree::ForEachPowerOfAttorney(const Callback& callback) const {
  Walk([](const Entity& entity, EntityNodeType&) { return entity.IsAttachmentOfType(77); },
       [&callback](const std::shared_ptr<Entity>& entity, EntityNodeType type) {
         // Copied under the entity's shared lock, so a concurrent SetContent cannot change the
         // message mid-copy.
         Zendra::Api::Proto::Events::Entity proto = entity->CopyProto();
         auto* info = proto.mutable_powerofattorneyinfo();
         // Merged in child order: a later type-78 child's set scalar fields override an earlier
         // one's, and repeated fields append.
         for (const auto& child : entity->GetChildren())
           if (child->IsAttachmentOfType(78)) info->MergeFrom(child->Proto().powerofattorneyinfo());
         // The reported entity is new, sharing the original's parent and children; it is not in
         // the index, so FindEntity never returns it.
         callback(std::make_shared<Entity>(*entity, std::move(proto)), type);
       });
}

void EntitiesTree::ForEachResolutionRequest(const Callback& callback) const {
  Walk(
      [](const Entity& entity, EntityNodeType& type) {
        // Only uncancelled type-24 attachments; the parent decides revocation, and a type-0
        // request outside one becomes ApprovementRequest.
        if (!entity.IsAttachmentOfType(24) || HasCancellation(entity)) return false;
        type = RequestNodeType(entity, IsRevocation(entity.GetParent()), EntityNodeType::ApprovementRequest);
        return true;
      },
      callback);
}

void EntitiesTree::ForEachResolutionRequestDenial(const Callback& callback) const {
  Walk(
      [](const Entity& entity, EntityNodeType& type) {
        if (HasCancellation(entity)) return false;
        // Type-23 attachments count only with resolution type 2; type-25 attachments count
        // whatever their parent.
        if (entity.IsAttachmentOfType(23) && ResolutionType(entity) == 2) {
          type = IsRevocation(entity.GetParent()) ? EntityNodeType::RevocationAgreementDisapprove
                                                  : EntityNodeType::ResolutionDisapprove;
          return true;
        }
        if (entity.IsAttachmentOfType(25)) {
          type = EntityNodeType::SignatureRequestDisapprove;
          return true;
        }
        return false;
      },
      callback);
}

void EntitiesTree::ForEachFile(const Callback& callback) const {
  Walk([](const Entity& entity,
          EntityNodeType&) { return entity.IsOfType(kAttachment) && !entity.Proto().filename().empty(); },
       callback);
}

void EntitiesTree::ForEachResolution(const Callback& callback) const {
  Walk(
      [](const Entity& entity, EntityNodeType& type) {
        const std::shared_ptr<Entity> parent = entity.GetParent();
        if (!parent || HasCancellation(entity)) return false;
        const bool underRevocation = IsRevocation(parent);
        const bool approvement = entity.Proto().isapprovementsignature();
        if (entity.IsOfType(kSignature)) {
          // A signature under an attachment of any of these types is not reported as a resolution.
          for (std::int32_t receiptType : {28, 3, 2, 27, 4, 76})
            if (parent->IsAttachmentOfType(receiptType)) return false;
          // Under a revocation with no type-24 attachment, the signature by the revocation's
          // initiator box is skipped; these box ids are compared as raw strings.
          if (underRevocation && !parent->HasAttachment(24) &&
              entity.Proto().signerboxid() == parent->Proto().revocationrequestinfo().initiatorboxid())
            return false;
          type = approvement       ? EntityNodeType::ApprovementSignature
                 : underRevocation ? EntityNodeType::RevocationApprove
                                   : EntityNodeType::SignatureApprove;
          return true;
        }
        // The first matching test decides; a type-29 attachment with a type-24 child matches none
        // of the later tests and is not reported.
        if (entity.IsAttachmentOfType(29) && !entity.HasAttachment(24)) {
          type = EntityNodeType::RevocationRequest;
        } else if (entity.IsAttachmentOfType(4)) {
          type = EntityNodeType::InvoiceCorrectionRequest;
        } else if (entity.IsAttachmentOfType(25)) {
          type = EntityNodeType::SignatureRequestDisapprove;
        } else if (entity.IsAttachmentOfType(28)) {
          type = underRevocation ? EntityNodeType::RevocationDisapprove : EntityNodeType::SignatureDisapprove;
        } else if (entity.IsAttachmentOfType(23)) {
          // A type-23 attachment with any other resolution type is still reported, as Unknown.
          switch (ResolutionType(entity)) {
            case 1:
              type = underRevocation ? EntityNodeType::RevocationAgreementApprove : EntityNodeType::ResolutionApprove;
              break;
            case 2:
              type = underRevocation ? EntityNodeType::RevocationAgreementDisapprove
                                     : EntityNodeType::ResolutionDisapprove;
              break;
            default:
              type = EntityNodeType::Unknown;
          }
        } else if (entity.IsAttachmentOfType(24)) {
          // Here a type-0 request outside a revocation becomes ResolutionRequest instead.
          type = RequestNodeType(entity, underRevocation, EntityNodeType::ResolutionRequest);
        } else {
          return false;
        }
        return true;
      },
      callback);
}

}  // namespace core::zendra::message
