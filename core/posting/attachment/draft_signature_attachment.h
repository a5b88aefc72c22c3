#pragma once

// The sender's signature of a document of a draft, written into the draft
// that is then sent. Without prepared content it signs the draft entity's
// bytes, downloaded once and kept.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/document/document_id.h"
#include "core/domain/id/zendra_id.h"
#include "core/posting/attachment/signable_attachment.h"
#include "core/posting/attachment/with_content_representation.h"

namespace Zendra::Api::Proto::Events {
class DocumentPatchedContent;
class DraftToSend;
}  // namespace Zendra::Api::Proto::Events
namespace core::zendra::document {
class Document;
}

namespace core::zendra::posting::attachment {

class DraftContentPatchAttachment;

class DraftSignatureAttachment : public SignableAttachment, public WithContentRepresentation<void> {
 public:
  DraftSignatureAttachment(std::shared_ptr<api::BoxContext> context, const document::Document& document);
  // Signs the bytes the service prepared for `patch`, with the patch's power
  // of attorney (shared), test flag and recipient box.
  DraftSignatureAttachment(std::shared_ptr<api::BoxContext> context,
                           const Zendra::Api::Proto::Events::DocumentPatchedContent& prepared,
                           const DraftContentPatchAttachment& patch);

  const document::DocumentId& GetDocumentId() const { return documentId; }
  const std::string& GetPatchedContentId() const { return patchedContentId; }
  const std::optional<id::BoxId>& GetToBoxId() const { return toBoxId; }
  void SetToBoxId(const id::BoxId& boxId) { toBoxId = boxId; }

  // An unknown or absent recipient box raises
  // E_ZENDRA_CLIENT_COUNTERAGENT_ORGANIZATION_NOT_FOUND before anything is
  // downloaded or signed. A test box on either side marks the signature test.
  void ToProto(Zendra::Api::Proto::Events::DraftToSend* draft);
  // The entity's bytes; stores nothing.
  void GenerateContent(std::vector<std::byte>& out) override;

 private:
  document::DocumentId documentId;
  std::string patchedContentId;
  std::optional<id::BoxId> toBoxId;
};

}  // namespace core::zendra::posting::attachment
