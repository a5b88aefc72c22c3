#pragma once

#include <cstdint>
#include <memory>

#include "core/content/custom_data.h"
#include "core/posting/attachment/patch_attachment.h"

namespace core::zendra::posting::attachment {

// One change of a custom key/value pair of a document, carried by a patch.
class CustomDataAttachment : public PatchAttachment {
 public:
  explicit CustomDataAttachment(document::DocumentId documentId);

  const std::shared_ptr<content::CustomData>& GetData() const { return data; }
  // The service's code of the change: 0 set, 1 remove.
  std::int32_t GetOperation() const { return operation; }
  void SetOperation(std::int32_t value) { operation = value; }

  // Appends one custom data patch: the entity id, the operation and the key
  // always, the value when present. An operation the service does not know
  // raises E_UNSUPPORTED_ENUM_VALUE and appends nothing.
  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;

 private:
  std::shared_ptr<content::CustomData> data = std::make_shared<content::CustomData>();
  std::int32_t operation = 0;
};

}  // namespace core::zendra::posting::attachment
