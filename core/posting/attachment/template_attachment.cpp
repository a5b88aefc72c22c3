/*
 * Converts a template document into a TemplateDocumentAttachment. The one-argument ToProto asks
 * the box context for the type and its first title, then passes them to the two-argument ToProto,
 * which does the writing. The recipient title is a separate UnsignableAttachment on the same
 * context, written only when the resolved type allows it.
 */
#include "core/posting/attachment/template_attachment.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/domain/document/metadata/metadata.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::posting::attachment {

namespace description = document::description;

TemplateAttachment::TemplateAttachment(std::shared_ptr<api::BoxContext> context)
    : UnsignableAttachment(context), recipientTitle(std::move(context)) {}

TemplateAttachment::~TemplateAttachment() = default;

TemplateAttachment::ResolvedType TemplateAttachment::ResolveType() const {
  auto type = GetContext()->GetDocumentType(description::DocumentTypeId{typeNamedId, function, version});
  auto title = type.GetItem(0);
  return {std::move(type), std::move(title)};
}

void TemplateAttachment::ToProto(Zendra::Api::Proto::Events::TemplateDocumentAttachment* out) const {
  ToProto(out, ResolveType());
}

void TemplateAttachment::ToProto(Zendra::Api::Proto::Events::TemplateDocumentAttachment* out,
                                 const ResolvedType& type) const {
  const auto& title = type.title.GetTitle();
  // With no title data, or a title without metadata items, the filter gets null and no metadata is
  // posted.
  for (const auto& item : SelectMetadataToPost(metadata, title ? title->MetadataItems.get() : nullptr)) {
    auto* element = out->add_metadata();
    element->set_key(item->GetKey());
    element->set_value(item->GetValue());
  }
  out->set_typenamedid(typeNamedId);
  out->set_function(function);
  out->set_version(version);
  out->set_needrecipientsignature(needRecipientSignature);
  // Empty texts leave their fields unset instead of sending empty strings; the workflow id is
  // tested for presence, so 0 is still sent.
  if (!comment.empty()) out->set_comment(comment);
  if (!customDocumentId.empty()) out->set_customdocumentid(customDocumentId);
  if (!editingSettingId.empty()) out->set_editingsettingid(editingSettingId);
  if (workflowId) out->set_workflowid(*workflowId);
  // The seller title goes out unsigned, inline or through the shelf.
  FillUnsignedContent(*out->mutable_unsignedcontent());
  if (type.type.SupportsTemplateRecipientTitle() && !recipientTitle.GetContent().empty())
    recipientTitle.FillUnsignedContent(*out->mutable_predefinedrecipienttitle()->mutable_unsignedcontent());
}

}  // namespace core::zendra::posting::attachment
