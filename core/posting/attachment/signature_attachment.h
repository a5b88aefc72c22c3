#pragma once

// The box's signature of an entity of a document's message: the recipient's
// acceptance, or the signature that accepts the counterparty's revocation
// request. Without content of its own it signs the entity's bytes,
// downloaded once and kept.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/posting/attachment/patch_attachment.h"
#include "core/posting/attachment/signable_attachment.h"
#include "core/posting/attachment/with_content_representation.h"

namespace Zendra::Api::Proto::Events {
class DocumentPatchedContent;
}

namespace core::zendra::posting::attachment {

class ContentPatchAttachment;

class SignatureAttachment : public PatchAttachment, public SignableAttachment, public WithContentRepresentation<void> {
 public:
  SignatureAttachment(std::shared_ptr<api::BoxContext> context, document::DocumentId entity, bool isTest);
  // Signs the bytes the service prepared for `patch`, with the patch's power
  // of attorney (shared) and test flag.
  SignatureAttachment(std::shared_ptr<api::BoxContext> context,
                      const Zendra::Api::Proto::Events::DocumentPatchedContent& prepared,
                      const ContentPatchAttachment& patch);

  const std::string& GetPatchedContentId() const { return patchedContentId; }

  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;
  // The entity's bytes; stores nothing.
  void GenerateContent(std::vector<std::byte>& out) override;

 private:
  std::string patchedContentId;
};

}  // namespace core::zendra::posting::attachment
