#pragma once

// The roots of the entities a patch adds to an existing message: each refers
// to the document it belongs to and appends its element to the patch.

#include "core/domain/document/document_id.h"

namespace Zendra::Api::Proto::Events {
class MessagePatchToPost;
}

namespace core::zendra::posting::attachment {

class ChildAttachment {
 public:
  explicit ChildAttachment(document::DocumentId documentId) : documentId(std::move(documentId)) {}
  virtual ~ChildAttachment() = default;

  const document::DocumentId& GetDocumentId() const { return documentId; }

 private:
  document::DocumentId documentId;
};

class PatchAttachment : public ChildAttachment {
 public:
  explicit PatchAttachment(document::DocumentId documentId) : ChildAttachment(std::move(documentId)) {}
  ~PatchAttachment() override = default;

  // Appends this entity's element to the patch.
  virtual void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) = 0;
};

}  // namespace core::zendra::posting::attachment
