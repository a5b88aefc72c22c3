#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/common/employee.h"
#include "core/content/common/extended_organization_info.h"
#include "core/content/old/part/transfer_base.h"
#include "core/content/old/part/waybill.h"
#include "core/content/old/utils/presence_fields.h"

namespace Zendra::Api::Proto::Invoicing {
class TransferInfo;
}

namespace core::zendra::content::old::part {

// What a universal transfer document transfers, on what grounds, when, and
// who carries and hands it over.
class TransferInfo {
 public:
  std::uint32_t presence = 0;
  ZENDRA_PRESENT_TEXT(OperationInfo, 0x1)
  ZENDRA_PRESENT_TEXT(OperationType, 0x2)
  ZENDRA_PRESENT_DATE(TransferDate, 0x4)

 public:
  std::vector<std::shared_ptr<TransferBase>> TransferBases;
  ZENDRA_PRESENT_TEXT(TransferTextInfo, 0x8)

 public:
  std::vector<std::shared_ptr<Waybill>> Waybills;
  std::shared_ptr<ExtendedOrganizationInfo> Carrier = std::make_shared<ExtendedOrganizationInfo>();
  std::shared_ptr<part::Employee> Employee = std::make_shared<part::Employee>();
  std::shared_ptr<part::OtherIssuer> OtherIssuer = std::make_shared<part::OtherIssuer>();
  ZENDRA_PRESENT_DATE(CreatedThingTransferDate, 0x10)
  ZENDRA_PRESENT_TEXT(CreatedThingInfo, 0x20)

 public:
  std::shared_ptr<part::AdditionalInfoId> AdditionalInfoId = std::make_shared<part::AdditionalInfoId>();

  std::vector<std::shared_ptr<TransferBase>>& GetTransferBases() { return TransferBases; }
  std::vector<std::shared_ptr<Waybill>>& GetWaybills() { return Waybills; }
  const std::shared_ptr<ExtendedOrganizationInfo>& GetCarrier() const { return Carrier; }
  const std::shared_ptr<part::Employee>& GetEmployee() const { return Employee; }
  const std::shared_ptr<part::OtherIssuer>& GetOtherIssuer() const { return OtherIssuer; }
  const std::shared_ptr<part::AdditionalInfoId>& GetAdditionalInfoId() const { return AdditionalInfoId; }
  std::shared_ptr<TransferBase> AddTransferBase();
  std::shared_ptr<Waybill> AddWaybill();

  // No bit set, no transfer bases or waybills, and every held part empty.
  bool IsEmpty() const;
  static void FromProto(const Zendra::Api::Proto::Invoicing::TransferInfo& message, TransferInfo& info);
  // The present fields, every transfer base and waybill, the parts that are
  // not empty.
  void ToProto(Zendra::Api::Proto::Invoicing::TransferInfo& message) const;
};

}  // namespace core::zendra::content::old::part
