#pragma once

#include <memory>
#include <string>

#include "core/domain/document/message/document_event.h"

namespace core::zendra::document::message {

// A denied resolution or signature request in a document's timeline. Its
// related entity id is the denied request's: the resolution info's initial
// request id when the entity carries a resolution info (even an unset one),
// else the parent's id.
class ResolutionRequestDenialEvent : public DocumentEvent {
 public:
  ResolutionRequestDenialEvent(const std::shared_ptr<zendra::message::Entity>& entity, EntityNodeType nodeType,
                               std::string author, std::string comment);

  const std::string& GetAuthor() const { return author; }
  const std::string& GetComment() const { return comment; }

 private:
  std::string author;
  std::string comment;
};

}  // namespace core::zendra::document::message
