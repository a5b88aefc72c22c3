/*
 * Builds the timeline event for a denied resolution request, keeping the author and comment as
 * given.
 */
#include "core/domain/document/message/resolution_request_denial_event.h"

#include <utility>

#include "core/domain/message/entity.h"

namespace core::zendra::document::message {

ResolutionRequestDenialEvent::ResolutionRequestDenialEvent(const std::shared_ptr<zendra::message::Entity>& entity,
                                                           EntityNodeType nodeType, std::string author,
                                                           std::string comment)
    : DocumentEvent(entity, nodeType), author(std::move(author)), comment(std::move(comment)) {
  const auto& proto = this->entity->Proto();
  // Replaces the tree parent's id, set by the base constructor, with the initial request's id
  // whenever resolution info is present.
  if (proto.has_resolutioninfo()) parentEntityId = proto.resolutioninfo().initialrequestid();
}

}  // namespace core::zendra::document::message
