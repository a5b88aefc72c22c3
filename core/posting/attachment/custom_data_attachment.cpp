/*
 * Turns one custom-data change into a CustomDataPatch of a message patch. The operation is checked
 * against the service's enum before add_customdatapatches runs, so a rejected code leaves no
 * half-filled item behind.
 */
#include "core/posting/attachment/custom_data_attachment.h"

#include "core/content/closed_enum.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::posting::attachment {

namespace events = Zendra::Api::Proto::Events;

CustomDataAttachment::CustomDataAttachment(document::DocumentId documentId) : PatchAttachment(std::move(documentId)) {}

void CustomDataAttachment::ToProto(events::MessagePatchToPost* patch) {
  const auto checked =
      content::ToClosedEnum<events::CustomDataPatchOperation>(operation, events::CustomDataPatchOperation_IsValid);
  events::CustomDataPatch* item = patch->add_customdatapatches();
  item->set_parententityid(GetDocumentId().entityId);
  item->set_operation(checked);
  item->set_key(data->Key);
  // An absent value leaves the field unset instead of setting it to an empty string.
  if (data->Value) item->set_value(*data->Value);
}

}  // namespace core::zendra::posting::attachment
