#pragma once

// The seller title of a universal transfer document. The service parses the
// title's XML into its message and generates the XML from it; the model only
// converts to and from that message.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/common/extended_organization_info.h"
#include "core/content/common/extended_signer.h"
#include "core/content/common/payment_document.h"
#include "core/content/old/part/invoice_table.h"
#include "core/content/old/part/shipper.h"
#include "core/content/old/part/transfer_info.h"
#include "core/content/old/utils/presence_fields.h"

namespace Zendra::Api::Proto::Invoicing {
class UniversalTransferDocumentSellerTitleInfo;
}

namespace core::zendra::content::old {

class UtdSellerTitle {
 public:
  using Organization = std::shared_ptr<part::ExtendedOrganizationInfo>;
  static constexpr std::uint32_t kFunction = 0x1;

  std::uint32_t presence = 0;
  // The service's code of what the document serves as (0 invoice, 1 primary
  // document, 2 both).
  std::int32_t Function = 0;
  ZENDRA_PRESENT_TEXT(Name, 0x2)
  ZENDRA_PRESENT_DATE(Date, 0x4)
  ZENDRA_PRESENT_TEXT(Number, 0x8)

 public:
  std::vector<std::shared_ptr<common::ExtendedSigner>> Signers;
  std::vector<std::shared_ptr<part::PaymentDocument>> PaymentDocuments;
  ZENDRA_PRESENT_TEXT(Currency, 0x10)
  ZENDRA_PRESENT_TEXT(CurrencyRate, 0x20)
  ZENDRA_PRESENT_DATE(RevisionDate, 0x40)
  ZENDRA_PRESENT_TEXT(RevisionNumber, 0x80)
  ZENDRA_PRESENT_TEXT(Creator, 0x100)
  ZENDRA_PRESENT_TEXT(CreatorBase, 0x200)
  // Shown to the host under two names, GovernmentContractInfo and
  // GovermentContractInfo.
  ZENDRA_PRESENT_TEXT(GovernmentContractInfo, 0x400)

 public:
  Organization Seller = std::make_shared<part::ExtendedOrganizationInfo>();
  Organization Buyer = std::make_shared<part::ExtendedOrganizationInfo>();
  std::shared_ptr<part::Shipper> Shipper = std::make_shared<part::Shipper>();
  Organization Consignee = std::make_shared<part::ExtendedOrganizationInfo>();
  std::shared_ptr<part::InvoiceTable> InvoiceTable = std::make_shared<part::InvoiceTable>();
  std::shared_ptr<part::AdditionalInfoId> AdditionalInfoId = std::make_shared<part::AdditionalInfoId>();
  std::shared_ptr<part::TransferInfo> TransferInfo = std::make_shared<part::TransferInfo>();

  std::int32_t GetFunction() const { return Function; }
  void SetFunction(std::int32_t code) {
    Function = code;
    presence |= kFunction;
  }
  std::vector<std::shared_ptr<common::ExtendedSigner>>& GetSigners() { return Signers; }
  std::vector<std::shared_ptr<part::PaymentDocument>>& GetPaymentDocuments() { return PaymentDocuments; }
  const Organization& GetSeller() const { return Seller; }
  const Organization& GetBuyer() const { return Buyer; }
  const std::shared_ptr<part::Shipper>& GetShipper() const { return Shipper; }
  const Organization& GetConsignee() const { return Consignee; }
  const std::shared_ptr<part::InvoiceTable>& GetInvoiceTable() const { return InvoiceTable; }
  const std::shared_ptr<part::AdditionalInfoId>& GetAdditionalInfoId() const { return AdditionalInfoId; }
  const std::shared_ptr<part::TransferInfo>& GetTransferInfo() const { return TransferInfo; }

  std::shared_ptr<common::ExtendedSigner> AddSigner();
  std::shared_ptr<part::PaymentDocument> AddPaymentDocument();

  static std::unique_ptr<UtdSellerTitle> Create();
  // The function always (0 when the message lacks it) with its bit.
  static std::unique_ptr<UtdSellerTitle> FromProto(
      const Zendra::Api::Proto::Invoicing::UniversalTransferDocumentSellerTitleInfo& message);
  // The function always (a code outside the message's enum raises
  // E_UNSUPPORTED_ENUM_VALUE before anything is written), the present
  // fields, every signer and payment document, the parts that are not empty.
  void ToProto(Zendra::Api::Proto::Invoicing::UniversalTransferDocumentSellerTitleInfo& message) const;
};

}  // namespace core::zendra::content::old
