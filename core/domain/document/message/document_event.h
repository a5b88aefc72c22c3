#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/domain/document/document_id.h"
#include "core/domain/document/message/entity_node_type.h"

namespace core::zendra::message {
class Entity;
}
namespace core::zendra::status_model {
class ExternalStatus;
}

namespace core::zendra::document::message {

// One entry of a document's timeline: a classified entity of its tree.
class DocumentEvent {
 public:
  // An empty entity raises E_EMPTY_TREE_NODE.
  DocumentEvent(const std::shared_ptr<zendra::message::Entity>& entity, EntityNodeType nodeType);
  virtual ~DocumentEvent() = default;

  DocumentId GetEntityId() const;
  EntityNodeType GetNodeType() const { return nodeType; }
  const std::shared_ptr<zendra::message::Entity>& GetEntity() const { return entity; }
  // The id of the entity's parent, "" for none; the host's related entity id.
  const std::string& GetParentEntityId() const { return parentEntityId; }
  const std::string& GetAuthorUserId() const;

 protected:
  std::shared_ptr<zendra::message::Entity> entity;
  EntityNodeType nodeType;
  std::string parentEntityId;
};

// True when the first event's entity was created strictly before the second's.
bool EarlierEvent(const std::shared_ptr<DocumentEvent>& first, const std::shared_ptr<DocumentEvent>& second);

// An external status attachment with the status it carries (entity field 29),
// or an empty status when it carries none.
class ExternalStatusEvent : public DocumentEvent {
 public:
  ExternalStatusEvent(const std::shared_ptr<zendra::message::Entity>& entity, EntityNodeType nodeType);

  const std::shared_ptr<status_model::ExternalStatus>& GetStatus() const { return status; }

 private:
  std::shared_ptr<status_model::ExternalStatus> status;
};

class TimelineEvent : public DocumentEvent {
 public:
  TimelineEvent(const std::shared_ptr<zendra::message::Entity>& entity, EntityNodeType nodeType, std::string author,
                std::string comment);

  const std::string& GetAuthor() const { return author; }
  const std::string& GetComment() const { return comment; }
  const std::string& GetTargetA() const { return targetA; }
  const std::string& GetTargetB() const { return targetB; }

 protected:
  std::string author;
  std::string comment;
  // From the resolution request's target: A is its field 4, B its field 2.
  std::string targetA;
  std::string targetB;
};

class ResolutionRequestEvent : public TimelineEvent {
 public:
  ResolutionRequestEvent(const std::shared_ptr<zendra::message::Entity>& entity, EntityNodeType nodeType,
                         std::string author, std::string comment);

  // The actions the request offers, in the service's codes.
  const std::vector<std::int32_t>& GetActions() const { return actions; }

 private:
  std::vector<std::int32_t> actions;
};

}  // namespace core::zendra::document::message
