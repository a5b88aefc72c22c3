#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/old/utils/presence_fields.h"

namespace Zendra::Api::Proto::Invoicing {
class AcceptanceCertificate552TransferInfo;
}

namespace core::zendra::content::old::part {

// What the seller of an Act552 act transferred and when.
class Act552TransferInfo {
 public:
  std::uint32_t presence = 0;
  ZENDRA_PRESENT_TEXT(OperationInfo, 0x1)
  ZENDRA_PRESENT_DATE(TransferDate, 0x2)
  ZENDRA_PRESENT_DATE(CreatedThingTransferDate, 0x4)
  ZENDRA_PRESENT_TEXT(CreatedThingInfo, 0x8)

 public:
  std::vector<std::shared_ptr<StructedAdditionalInfo>> StructedAdditionalInfos;

  std::vector<std::shared_ptr<StructedAdditionalInfo>>& GetStructedAdditionalInfos() { return StructedAdditionalInfos; }
  std::shared_ptr<StructedAdditionalInfo> AddStructedAdditionalInfo();

  static void FromProto(const Zendra::Api::Proto::Invoicing::AcceptanceCertificate552TransferInfo& message,
                        Act552TransferInfo& info);
  // The present fields, then the structured information. The title sends
  // the part only when its operation text is not empty.
  void ToProto(Zendra::Api::Proto::Invoicing::AcceptanceCertificate552TransferInfo& message) const;
};

}  // namespace core::zendra::content::old::part
