#pragma once

// One document of a template: the seller's title (this attachment's own
// content), an optional predefined recipient title, the type triple, the
// host's metadata and a few identifiers. Nothing is checked while the host
// fills it; the triple is looked up in the box's catalogue when it is
// converted.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/domain/document_type/document_type.h"
#include "core/posting/attachment/title_attachment.h"
#include "core/posting/attachment/unsignable_attachment.h"

namespace Zendra::Api::Proto::Events {
class TemplateDocumentAttachment;
}

namespace core::zendra::posting::attachment {

class TemplateAttachment : public UnsignableAttachment {
 public:
  // What the conversion needs from the catalogue: the type version and its
  // first title.
  struct ResolvedType {
    document::description::FlatDocumentTypeInfo type;
    document::description::FlatDocumentTitleData title;
  };

  explicit TemplateAttachment(std::shared_ptr<api::BoxContext> context);
  ~TemplateAttachment() override;

  std::string_view GetTypeNamedId() const { return typeNamedId; }
  std::string_view GetFunction() const { return function; }
  std::string_view GetVersion() const { return version; }
  std::string_view GetComment() const { return comment; }
  std::string_view GetEditingSettingId() const { return editingSettingId; }
  std::string_view GetCustomDocumentId() const { return customDocumentId; }
  void SetTypeNamedId(std::string value) { typeNamedId = std::move(value); }
  void SetFunction(std::string value) { function = std::move(value); }
  void SetVersion(std::string value) { version = std::move(value); }
  void SetComment(std::string value) { comment = std::move(value); }
  void SetEditingSettingId(std::string value) { editingSettingId = std::move(value); }
  void SetCustomDocumentId(std::string value) { customDocumentId = std::move(value); }

  // Once set, the id is posted, 0 included; it cannot be cleared.
  const std::optional<int>& GetWorkflowId() const { return workflowId; }
  void SetWorkflowId(int value) { workflowId = value; }
  bool NeedRecipientSignature() const { return needRecipientSignature; }
  void SetNeedRecipientSignature(bool value) { needRecipientSignature = value; }

  // The predefined recipient (buyer) title; its content is set through it.
  UnsignableAttachment& GetRecipientTitle() { return recipientTitle; }
  const UnsignableAttachment& GetRecipientTitle() const { return recipientTitle; }

  // A new item with empty key and value, appended; the host fills it.
  std::shared_ptr<document::metadata::Metadata>& AddMetadata() { return AddMetadataItem(metadata); }
  const MetadataList& GetMetadata() const { return metadata; }

  // The catalogue's record of the triple exactly as named: an unknown one
  // raises E_UNSUPPORTED_DOCUMENT_TYPE, a version without titles
  // std::out_of_range "invalid vector subscript". Sends nothing but the
  // catalogue's own request on its first use.
  ResolvedType ResolveType() const;

  // Resolves the type, then writes the document.
  void ToProto(Zendra::Api::Proto::Events::TemplateDocumentAttachment* out) const;
  // Writes the document as `type` describes it: the metadata the title
  // selects, the texts that are set, the seller title inline or through the
  // shelf, and the recipient title only when the version allows one and it
  // is not empty.
  void ToProto(Zendra::Api::Proto::Events::TemplateDocumentAttachment* out, const ResolvedType& type) const;

 private:
  UnsignableAttachment recipientTitle;
  std::string typeNamedId;
  std::string function;
  std::string version;
  MetadataList metadata;
  std::optional<int> workflowId;
  bool needRecipientSignature = false;
  std::string comment;
  std::string editingSettingId;
  std::string customDocumentId;
};

}  // namespace core::zendra::posting::attachment
