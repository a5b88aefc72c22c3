#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/common/employee.h"
#include "core/content/old/part/waybill.h"
#include "core/content/old/utils/presence_fields.h"

namespace Zendra::Api::Proto::Invoicing {
class TovTorgTransferInfo;
}

namespace core::zendra::content::old::part {

// What a TovTorg goods waybill transfers, when, and who hands it over.
class TovTorgTransferInfo {
 public:
  std::uint32_t presence = 0;
  ZENDRA_PRESENT_TEXT(OperationInfo, 0x1)
  ZENDRA_PRESENT_DATE(TransferDate, 0x2)
  ZENDRA_PRESENT_TEXT(Attachment, 0x4)

 public:
  std::vector<std::shared_ptr<Waybill>> Waybills;
  std::shared_ptr<part::Employee> Employee = std::make_shared<part::Employee>();
  std::shared_ptr<part::OtherIssuer> OtherIssuer = std::make_shared<part::OtherIssuer>();
  std::vector<std::shared_ptr<StructedAdditionalInfo>> StructedAdditionalInfos;

  std::vector<std::shared_ptr<Waybill>>& GetWaybills() { return Waybills; }
  const std::shared_ptr<part::Employee>& GetEmployee() const { return Employee; }
  const std::shared_ptr<part::OtherIssuer>& GetOtherIssuer() const { return OtherIssuer; }
  std::vector<std::shared_ptr<StructedAdditionalInfo>>& GetStructedAdditionalInfos() { return StructedAdditionalInfos; }
  std::shared_ptr<Waybill> AddWaybill();
  std::shared_ptr<StructedAdditionalInfo> AddStructedAdditionalInfo();

  // Only the operation text counts: with it empty the whole part is left out
  // of the title, waybills and all.
  bool IsEmpty() const { return OperationInfo.empty(); }

  static void FromProto(const Zendra::Api::Proto::Invoicing::TovTorgTransferInfo& message, TovTorgTransferInfo& info);
  // The present fields, the waybills, the employee and other issuer when not
  // empty, the structured information.
  void ToProto(Zendra::Api::Proto::Invoicing::TovTorgTransferInfo& message) const;
};

}  // namespace core::zendra::content::old::part
