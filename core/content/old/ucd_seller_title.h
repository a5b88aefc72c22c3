#pragma once

// The seller title of a universal correction document: the corrected
// documents and the changes of their amounts. The service parses the title's
// XML into its message and generates the XML from it; the model only converts
// to and from that message. Its buyer title is UtdBuyerTitle.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/common/extended_organization_info.h"
#include "core/content/common/extended_signer.h"
#include "core/content/old/part/event_content.h"
#include "core/content/old/part/invoice_correction_table.h"
#include "core/content/old/part/invoice_for_correction_info.h"
#include "core/content/old/utils/presence_fields.h"

namespace Zendra::Api::Proto::Invoicing {
class UniversalCorrectionDocumentSellerTitleInfo;
}

namespace core::zendra::content::old {

class UcdSellerTitle {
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
  std::vector<std::shared_ptr<part::InvoiceForCorrectionInfo>> Invoices;
  std::vector<std::shared_ptr<common::ExtendedSigner>> Signers;
  std::shared_ptr<part::EventContent> EventContent = std::make_shared<part::EventContent>();
  ZENDRA_PRESENT_TEXT(Currency, 0x10)
  ZENDRA_PRESENT_TEXT(CurrencyRate, 0x20)
  // 0x40 and 0x80 are not used.
  ZENDRA_PRESENT_DATE(RevisionDate, 0x800)
  ZENDRA_PRESENT_TEXT(RevisionNumber, 0x1000)
  ZENDRA_PRESENT_TEXT(Creator, 0x100)
  ZENDRA_PRESENT_TEXT(CreatorBase, 0x200)
  ZENDRA_PRESENT_TEXT(GovernmentContractInfo, 0x400)

 public:
  Organization Seller = std::make_shared<part::ExtendedOrganizationInfo>();
  Organization Buyer = std::make_shared<part::ExtendedOrganizationInfo>();
  // Shared from the start: the table subscribes itself to its lines.
  std::shared_ptr<part::InvoiceCorrectionTable> InvoiceCorrectionTable =
      std::make_shared<part::InvoiceCorrectionTable>();
  std::shared_ptr<part::AdditionalInfoId> AdditionalInfoId = std::make_shared<part::AdditionalInfoId>();

  std::int32_t GetFunction() const { return Function; }
  void SetFunction(std::int32_t code) {
    Function = code;
    presence |= kFunction;
  }
  std::vector<std::shared_ptr<part::InvoiceForCorrectionInfo>>& GetInvoices() { return Invoices; }
  std::vector<std::shared_ptr<common::ExtendedSigner>>& GetSigners() { return Signers; }
  const std::shared_ptr<part::EventContent>& GetEventContent() const { return EventContent; }
  const Organization& GetSeller() const { return Seller; }
  const Organization& GetBuyer() const { return Buyer; }
  const std::shared_ptr<part::InvoiceCorrectionTable>& GetInvoiceCorrectionTable() const {
    return InvoiceCorrectionTable;
  }
  const std::shared_ptr<part::AdditionalInfoId>& GetAdditionalInfoId() const { return AdditionalInfoId; }

  std::shared_ptr<part::InvoiceForCorrectionInfo> AddInvoice();
  std::shared_ptr<common::ExtendedSigner> AddSigner();

  static std::unique_ptr<UcdSellerTitle> Create();
  // The function always (0 when the message lacks it) with its bit.
  static std::unique_ptr<UcdSellerTitle> FromProto(
      const Zendra::Api::Proto::Invoicing::UniversalCorrectionDocumentSellerTitleInfo& message);
  // The function always (a code outside the message's enum raises
  // E_UNSUPPORTED_ENUM_VALUE before anything is written), the present
  // fields, every corrected document and signer, the parts that are not
  // empty.
  void ToProto(Zendra::Api::Proto::Invoicing::UniversalCorrectionDocumentSellerTitleInfo& message) const;
};

}  // namespace core::zendra::content::old
