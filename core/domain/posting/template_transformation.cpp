/*
 * Builds the outgoing template transformation message. The request keeps its documents as shared
 * pointers, so edits made through the pointer that AddDocumentTransformation returns still reach
 * ToProto. ToProto writes the documents in the order they were added.
 */
#include "core/domain/posting/template_transformation.h"

#include <utility>

#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::posting {

void DocumentTransformation::ToProto(Zendra::Api::Proto::Events::DocumentTransformation* message) const {
  message->set_documentid(DocumentId);
  // An empty text counts as unset, so a custom id set back to empty is left out of the message.
  if (!CustomDocumentId.empty()) message->set_customdocumentid(CustomDocumentId);
}

std::shared_ptr<DocumentTransformation> TemplateTransformation::AddDocumentTransformation(std::string documentId) {
  documentTransformations.push_back(
      std::make_shared<DocumentTransformation>(DocumentTransformation{std::move(documentId), {}}));
  return documentTransformations.back();
}

Zendra::Api::Proto::Events::TemplateTransformationToPost TemplateTransformation::ToProto() const {
  Zendra::Api::Proto::Events::TemplateTransformationToPost message;
  message.set_boxid(boxId.Text());
  message.set_templateid(templateId);
  for (const auto& transformation : documentTransformations)
    transformation->ToProto(message.add_documenttransformations());
  return message;
}

}  // namespace core::zendra::posting
