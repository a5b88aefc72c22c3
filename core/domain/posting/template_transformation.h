#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/domain/id/zendra_id.h"

namespace Zendra::Api::Proto::Events {
class DocumentTransformation;
class TemplateTransformationToPost;
}  // namespace Zendra::Api::Proto::Events

namespace core::zendra::posting {

// One document of a template to turn into a real document. The host's
// object edits it through the shared pointer that the request also holds.
struct DocumentTransformation {
  std::string DocumentId;
  std::string CustomDocumentId;

  // Writes the document id always, the custom document id only when set.
  void ToProto(Zendra::Api::Proto::Events::DocumentTransformation* message) const;
};

// A request to turn a template of a box into real documents.
class TemplateTransformation {
 public:
  const id::BoxId& GetBoxId() const { return boxId; }
  void SetBoxId(const id::BoxId& value) { boxId = value; }
  const std::string& GetTemplateId() const { return templateId; }
  void SetTemplateId(const std::string& value) { templateId = value; }
  const std::vector<std::shared_ptr<DocumentTransformation>>& GetDocumentTransformations() const {
    return documentTransformations;
  }

  // Appends a transformation of the document, without a custom id, and
  // returns the stored pointer (a copy: a reference into the list would
  // dangle once the list grows).
  std::shared_ptr<DocumentTransformation> AddDocumentTransformation(std::string documentId);

  // The box id and the template id are written even when empty.
  Zendra::Api::Proto::Events::TemplateTransformationToPost ToProto() const;

 private:
  id::BoxId boxId{std::string_view()};
  std::string templateId;
  std::vector<std::shared_ptr<DocumentTransformation>> documentTransformations;
};

}  // namespace core::zendra::posting
