#pragma once

// The seller title of a TovTorg goods waybill. The service parses the title's
// XML into its message and generates the XML from it; the model only
// converts to and from that message.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/common/extended_organization_info.h"
#include "core/content/common/extended_signer.h"
#include "core/content/common/grounds.h"
#include "core/content/old/part/tov_torg_table.h"
#include "core/content/old/part/tov_torg_transfer_info.h"
#include "core/content/old/utils/presence_fields.h"

namespace Zendra::Api::Proto::Invoicing {
class TovTorgSellerTitleInfo;
}

namespace core::zendra::content::old {

class TovTorgSellerTitle {
 public:
  using Organization = std::shared_ptr<part::ExtendedOrganizationInfo>;

  std::uint32_t presence = 0;
  Organization Seller = std::make_shared<part::ExtendedOrganizationInfo>();
  Organization Buyer = std::make_shared<part::ExtendedOrganizationInfo>();
  Organization Shipper = std::make_shared<part::ExtendedOrganizationInfo>();
  Organization Consignee = std::make_shared<part::ExtendedOrganizationInfo>();
  Organization Carrier = std::make_shared<part::ExtendedOrganizationInfo>();
  std::vector<std::shared_ptr<common::ExtendedSigner>> Signers;
  std::vector<std::shared_ptr<part::GroundInfo>> Grounds;
  ZENDRA_PRESENT_TEXT(Currency, 0x1)
  ZENDRA_PRESENT_TEXT(CurrencyRate, 0x2)
  ZENDRA_PRESENT_DATE(DocumentDate, 0x4)
  ZENDRA_PRESENT_TEXT(DocumentNumber, 0x8)
  ZENDRA_PRESENT_DATE(RevisionDate, 0x10)
  ZENDRA_PRESENT_TEXT(RevisionNumber, 0x20)

 public:
  std::shared_ptr<part::TovTorgTransferInfo> TransferInfo = std::make_shared<part::TovTorgTransferInfo>();
  ZENDRA_PRESENT_TEXT(DocumentCreator, 0x40)
  ZENDRA_PRESENT_TEXT(DocumentCreatorBase, 0x80)
  ZENDRA_PRESENT_TEXT(OperationType, 0x100)
  ZENDRA_PRESENT_TEXT(GovernmentContractInfo, 0x200)

 public:
  std::shared_ptr<part::TovTorgTable> Table = std::make_shared<part::TovTorgTable>();
  std::shared_ptr<part::AdditionalInfoId> AdditionalInfoId = std::make_shared<part::AdditionalInfoId>();
  ZENDRA_PRESENT_TEXT(DocumentName, 0x400)

 public:
  const Organization& GetSeller() const { return Seller; }
  const Organization& GetBuyer() const { return Buyer; }
  const Organization& GetShipper() const { return Shipper; }
  const Organization& GetConsignee() const { return Consignee; }
  const Organization& GetCarrier() const { return Carrier; }
  std::vector<std::shared_ptr<common::ExtendedSigner>>& GetSigners() { return Signers; }
  std::vector<std::shared_ptr<part::GroundInfo>>& GetGrounds() { return Grounds; }
  const std::shared_ptr<part::TovTorgTransferInfo>& GetTransferInfo() const { return TransferInfo; }
  const std::shared_ptr<part::TovTorgTable>& GetTable() const { return Table; }
  const std::shared_ptr<part::AdditionalInfoId>& GetAdditionalInfoId() const { return AdditionalInfoId; }

  std::shared_ptr<part::GroundInfo> AddGround();
  std::shared_ptr<common::ExtendedSigner> AddSigner();

  static std::unique_ptr<TovTorgSellerTitle> Create();
  static std::unique_ptr<TovTorgSellerTitle> FromProto(
      const Zendra::Api::Proto::Invoicing::TovTorgSellerTitleInfo& message);
  // The organizations that are not empty, the signers, the grounds, the
  // present fields, the transfer information when its operation text is not
  // empty, the table and the additional information when not empty.
  void ToProto(Zendra::Api::Proto::Invoicing::TovTorgSellerTitleInfo& message) const;
};

}  // namespace core::zendra::content::old
