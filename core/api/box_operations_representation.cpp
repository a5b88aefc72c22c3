/*
 * Fills the XML representation of a document title from an entity's content, parsed as that
 * title's XML, and gives null when the title has no representation or the entity has no content.
 */
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/content/representation/xml_representation.h"
#include "core/domain/document_type/document_type.h"

namespace core::zendra::api {

// The representation is looked up before the content is read, so a title without one returns null
// without reading the entity.
std::shared_ptr<content::representation::xsd::XmlRepresentation> BoxOperations::GetContentRepresentation(
    message::Entity& entity, document::description::FlatDocumentTitleData title) const {
  auto representation = context->GetTitleRepresentation(title);
  if (!representation) return nullptr;
  const auto content = GetEntityContent(entity);
  // Empty content also yields null rather than an unfilled representation.
  if (content.empty()) return nullptr;
  // The content is copied into a byte vector, the form ParseTitleXml takes, and parsed for the
  // same title that chose the representation.
  const auto xml = context->ParseTitleXml(std::vector<std::byte>(content.begin(), content.end()), title);
  content::representation::xsd::XmlRepresentation::FillFromXml(xml, *representation);
  return representation;
}

}  // namespace core::zendra::api
