/*
 * Writes the seller title of a type whose content is generated from a content representation. The
 * constructor without content asks the context for the title's representation and raises
 * E_EMPTY_CONTENT_REPRESENTATION when there is none; the constructor with content does not ask for
 * one. Generation turns the representation's XML into title bytes through the context; with no
 * representation, both GenerateContent overloads leave their target unchanged. SaveUserData writes
 * the representation's XML, not the generated title, to a file.
 */
#include "core/posting/attachment/universal_seller_title_attachment.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/content/representation/xml_representation.h"
#include "core/domain/document/document_id.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/errors/errors.h"
#include "foundation/zn1cutils/encoding.h"

namespace core::zendra::posting::attachment {

namespace {
[[noreturn]] void NoRepresentation() {
  throw utils::exception::Exception(addin::errors::E_EMPTY_CONTENT_REPRESENTATION, "");
}
}  // namespace

UniversalSellerTitleAttachment::UniversalSellerTitleAttachment(std::shared_ptr<api::BoxContext> context,
                                                               std::vector<std::byte> content, std::string fileName,
                                                               document::description::FlatDocumentTypeInfo type)
    : SellerTitleAttachment(std::move(context), std::move(content), std::move(fileName), type),
      typeInfo(std::move(type)) {}

UniversalSellerTitleAttachment::UniversalSellerTitleAttachment(std::shared_ptr<api::BoxContext> context,
                                                               document::description::FlatDocumentTypeInfo type)
    : SellerTitleAttachment(std::move(context), type), typeInfo(std::move(type)) {
  auto representation = GetContext()->GetTitleRepresentation(GetDocumentType());
  if (!representation) NoRepresentation();
  SetRepresentation(std::move(representation));
}

UniversalSellerTitleAttachment::~UniversalSellerTitleAttachment() = default;

std::vector<std::byte> UniversalSellerTitleAttachment::Generate() const {
  // The title is generated with an empty document id, so it is tied to no existing document.
  return GetContext()->GenerateTitleXml(GetRepresentation()->ToXml(), GetDocumentType(), GetEditingSettingId(),
                                        document::DocumentId(std::string(), std::string()));
}

void UniversalSellerTitleAttachment::GenerateContent() {
  // Without a representation the content given at construction is kept as is.
  if (!GetRepresentation()) return;
  SetContent(Generate());
}

void UniversalSellerTitleAttachment::GenerateContent(std::vector<std::byte>& out) {
  if (!GetRepresentation()) return;
  out = Generate();
}

void UniversalSellerTitleAttachment::ToProto(Zendra::Api::Proto::Events::DocumentAttachment& out) {
  // Regenerated on each conversion, so edits to the representation reach every message built.
  GenerateContent();
  FillDocumentAttachment(out);
}

void UniversalSellerTitleAttachment::SaveUserData(std::string_view path) const {
  if (!GetRepresentation()) NoRepresentation();
  const auto xml = GetRepresentation()->ToXml();
  // The UTF-8 path is converted to UTF-16 for the file API; the XML is written as raw bytes.
  utils::fs::File(zn1cutils::utf8_to_utf16(path)).Write(xml.size(), xml.data());
}

}  // namespace core::zendra::posting::attachment
