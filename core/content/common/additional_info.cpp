/*
 * Converts additional information between the model and the invoicing message. FromProto appends
 * into an existing object, so calling it on one that is not empty adds to what is already there.
 * ToProto writes only the file id whose bit is set, plus every pair.
 */
#include "core/content/common/additional_info.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

void StructedAdditionalInfo::FromProto(const Zendra::Api::Proto::Invoicing::AdditionalInfo& message,
                                       StructedAdditionalInfo& info) {
  info.Key = message.key();
  info.Value = message.value();
}

void StructedAdditionalInfo::ToProto(Zendra::Api::Proto::Invoicing::AdditionalInfo& message) const {
  if (!Key.empty()) message.set_key(Key);
  if (!Value.empty()) message.set_value(Value);
}

std::shared_ptr<StructedAdditionalInfo> AdditionalInfoId::AddStructedAdditionalInfo() {
  // emplace_back returns the new element, and the returned pointer shares it, so the caller fills
  // the very object stored in the list.
  return StructedAdditionalInfos.emplace_back(std::make_shared<StructedAdditionalInfo>());
}

void AdditionalInfoId::FromProto(const Zendra::Api::Proto::Invoicing::AdditionalInfoId& message,
                                 AdditionalInfoId& info) {
  // The bit follows the message's own presence, so a file id that is set but empty still sets the
  // bit and is sent back by ToProto.
  if (message.has_infofileid()) info.SetInfoFileId(message.infofileid());
  for (const auto& entry : message.additionalinfos())
    StructedAdditionalInfo::FromProto(entry, *info.AddStructedAdditionalInfo());
}

void AdditionalInfoId::ToProto(Zendra::Api::Proto::Invoicing::AdditionalInfoId& message) const {
  if (presence & kInfoFileId) message.set_infofileid(InfoFileId);
  for (const auto& entry : StructedAdditionalInfos) entry->ToProto(*message.add_additionalinfos());
}

}  // namespace core::zendra::content::old::part
