#pragma once

// The seller title of an acceptance certificate in the 552 format. The
// service parses the title's XML into its message and generates the XML
// from it; the model only converts to and from that message.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/common/extended_organization_info.h"
#include "core/content/common/extended_signer.h"
#include "core/content/common/grounds.h"
#include "core/content/old/part/act552_transfer_info.h"
#include "core/content/old/part/act552_work_description.h"
#include "core/content/old/utils/presence_fields.h"

namespace Zendra::Api::Proto::Invoicing {
class AcceptanceCertificate552SellerTitleInfo;
}

namespace core::zendra::content::old {

struct Act552SellerTitle {
  using Organization = std::shared_ptr<part::ExtendedOrganizationInfo>;

  std::uint32_t presence = 0;
  Organization Seller = std::make_shared<part::ExtendedOrganizationInfo>();
  Organization Buyer = std::make_shared<part::ExtendedOrganizationInfo>();
  std::vector<std::shared_ptr<common::ExtendedSigner>> Signers;
  std::vector<std::shared_ptr<part::GroundInfo>> Grounds;
  ZENDRA_PRESENT_TEXT(Currency, 0x10)
  ZENDRA_PRESENT_TEXT(CurrencyRate, 0x20)

 public:
  std::vector<std::shared_ptr<part::Act552WorkDescription>> Works;
  ZENDRA_PRESENT_DATE(DocumentDate, 0x40)
  ZENDRA_PRESENT_TEXT(DocumentNumber, 0x80)
  ZENDRA_PRESENT_DATE(RevisionDate, 0x100)
  ZENDRA_PRESENT_TEXT(RevisionNumber, 0x200)
  ZENDRA_PRESENT_TEXT(DocumentCreator, 0x400)
  ZENDRA_PRESENT_TEXT(DocumentCreatorBase, 0x800)
  ZENDRA_PRESENT_TEXT(OperationType, 0x1000)
  ZENDRA_PRESENT_TEXT(OperationTitle, 0x2000)
  ZENDRA_PRESENT_TEXT(GovernmentContractInfo, 0x4000)

 public:
  std::shared_ptr<part::AdditionalInfoId> AdditionalInfo = std::make_shared<part::AdditionalInfoId>();
  ZENDRA_PRESENT_TEXT(DocumentName, 0x8000)

 public:
  std::shared_ptr<part::Act552TransferInfo> TransferInfo = std::make_shared<part::Act552TransferInfo>();

  const Organization& GetSeller() const { return Seller; }
  const Organization& GetBuyer() const { return Buyer; }
  std::vector<std::shared_ptr<common::ExtendedSigner>>& GetSigners() { return Signers; }
  std::vector<std::shared_ptr<part::GroundInfo>>& GetGrounds() { return Grounds; }
  std::vector<std::shared_ptr<part::Act552WorkDescription>>& GetWorks() { return Works; }
  const std::shared_ptr<part::AdditionalInfoId>& GetAdditionalInfo() const { return AdditionalInfo; }
  const std::shared_ptr<part::Act552TransferInfo>& GetTransferInfo() const { return TransferInfo; }

  std::shared_ptr<common::ExtendedSigner> AddSigner();
  std::shared_ptr<part::GroundInfo> AddGround();
  std::shared_ptr<part::Act552WorkDescription> AddWork();

  // Dates by DateTime(text, 0). Raises what a work item's tax-rate rule
  // raises.
  static std::unique_ptr<Act552SellerTitle> FromProto(
      const Zendra::Api::Proto::Invoicing::AcceptanceCertificate552SellerTitleInfo& message);
  // The organizations that are not empty, every signer, ground and work, the
  // present fields, the additional information when not empty, the transfer
  // information when its operation text is not empty.
  void ToProto(Zendra::Api::Proto::Invoicing::AcceptanceCertificate552SellerTitleInfo& message) const;
};

}  // namespace core::zendra::content::old
