/*
 * Builds timeline events from the entities of a document's tree. The base constructor checks the
 * entity and records its parent's id. Each derived constructor then reads its own part of the
 * entity's proto: the external status, or the resolution request's target and actions.
 * EarlierEvent orders events by the creation time of their entities.
 */
#include "core/domain/document/message/document_event.h"

#include <utility>

#include "core/domain/message/entity.h"
#include "core/domain/status_model/external_status.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

namespace core::zendra::document::message {

namespace {

// Called in the member initializer, so the throw happens before an empty entity could be stored;
// it returns the caller's own argument.
const std::shared_ptr<zendra::message::Entity>& Checked(const std::shared_ptr<zendra::message::Entity>& entity) {
  if (!entity) throw core::utils::exception::Exception(addin::errors::E_EMPTY_TREE_NODE);
  return entity;
}

}  // namespace

DocumentEvent::DocumentEvent(const std::shared_ptr<zendra::message::Entity>& entity, EntityNodeType nodeType)
    : entity(Checked(entity)), nodeType(nodeType) {
  // The parent is looked up once, at construction; an entity without a parent leaves the id empty.
  if (auto parent = this->entity->GetParent()) parentEntityId = parent->GetEntityId();
}

DocumentId DocumentEvent::GetEntityId() const { return entity->GetDocumentId(); }

const std::string& DocumentEvent::GetAuthorUserId() const { return entity->GetAuthorUserId(); }

// Strict less-than, so two events with equal creation times order neither way. Both pointers are
// dereferenced, so each must hold an event.
bool EarlierEvent(const std::shared_ptr<DocumentEvent>& first, const std::shared_ptr<DocumentEvent>& second) {
  return first->GetEntity()->GetCreationTime() < second->GetEntity()->GetCreationTime();
}

ExternalStatusEvent::ExternalStatusEvent(const std::shared_ptr<zendra::message::Entity>& entity,
                                         EntityNodeType nodeType)
    : DocumentEvent(entity, nodeType), status(std::make_shared<status_model::ExternalStatus>()) {
  const auto& proto = this->entity->Proto();
  if (proto.has_outerdocflowinfo()) status = status_model::MakeExternalStatus(proto.outerdocflowinfo());
}

TimelineEvent::TimelineEvent(const std::shared_ptr<zendra::message::Entity>& entity, EntityNodeType nodeType,
                             std::string author, std::string comment)
    : DocumentEvent(entity, nodeType), author(std::move(author)), comment(std::move(comment)) {
  const auto& proto = this->entity->Proto();
  // Both checks are needed; without a target, targetA and targetB stay empty.
  if (proto.has_resolutionrequestinfo() && proto.resolutionrequestinfo().has_target()) {
    targetA = proto.resolutionrequestinfo().target().userid();
    targetB = proto.resolutionrequestinfo().target().departmentid();
  }
}

ResolutionRequestEvent::ResolutionRequestEvent(const std::shared_ptr<zendra::message::Entity>& entity,
                                               EntityNodeType nodeType, std::string author, std::string comment)
    : TimelineEvent(entity, nodeType, std::move(author), std::move(comment)) {
  // The request's info, or its empty default, is read whole here.
  const auto& request = this->entity->Proto().resolutionrequestinfo();
  if (request.has_target()) {
    targetA = request.target().userid();
    targetB = request.target().departmentid();
  }
  // Copies the action codes in the order the service sent them.
  actions.assign(request.actions().begin(), request.actions().end());
}

}  // namespace core::zendra::document::message
