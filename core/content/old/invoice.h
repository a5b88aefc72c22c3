#pragma once

// An invoice of the older format ("5.02"): read from its own XML, read and
// changed part by part by the invoice content object, and written into the
// service's invoice message for sending.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/common/organization_info.h"
#include "core/content/common/payment_document.h"
#include "core/content/common/signer.h"
#include "core/content/old/shipper_or_consignee.h"
#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Invoicing {
class InvoiceInfo;
}

namespace core::zendra::content::old {

namespace part {
struct InvoiceItem;
struct InvoiceTotals;
}  // namespace part

class Invoice {
 public:
  // Empty texts, dates 0001-01-01, new empty parties (shipper and consignee
  // with the flag false) and signer, no lists, and totals all absent.
  Invoice();
  ~Invoice();

  // A new invoice read from `size` bytes of its XML. Bytes that do not parse
  // raise E_ZENDRA_OBJECT_SCHEME_PARSE_XML; converter and number errors
  // propagate and nothing is returned.
  static std::shared_ptr<Invoice> FromXml(const void* data, std::size_t size);
  // Fills this invoice from every "Документ" of the XML. On an error the
  // invoice keeps what was read before the failing node.
  void ReadXml(const void* data, std::size_t size);

  // Version 2 always; every value that is not empty or absent; the totals are
  // the sums of the items (CalculateTotals), whatever GetTotals holds.
  void ToProto(Zendra::Api::Proto::Invoicing::InvoiceInfo& message) const;
  // The sums of the items' amounts now, as a new part; the invoice is not
  // changed. A sum no item contributes to stays absent.
  std::shared_ptr<part::InvoiceTotals> CalculateTotals() const;

  std::string& GetNumber() { return Number; }
  ::core::utils::DateTime& GetDate() { return Date; }
  std::string& GetCurrency() { return Currency; }
  ::core::utils::DateTime& GetInvoiceRevisionDate() { return InvoiceRevisionDate; }
  std::string& GetInvoiceRevisionNumber() { return InvoiceRevisionNumber; }
  std::shared_ptr<part::OrganizationInfo>& GetSeller() { return Seller; }
  std::shared_ptr<part::OrganizationInfo>& GetBuyer() { return Buyer; }
  std::shared_ptr<part::ShipperOrConsignee>& GetShipper() { return Shipper; }
  std::shared_ptr<part::ShipperOrConsignee>& GetConsignee() { return Consignee; }
  std::shared_ptr<common::Signer>& GetSigner() { return Signer; }
  // As read from the XML ("ВсегоОпл"); changing the items leaves it as it is.
  std::shared_ptr<part::InvoiceTotals>& GetTotals() { return Totals; }
  std::vector<std::shared_ptr<part::PaymentDocument>>& GetPaymentDocuments() { return PaymentDocuments; }
  std::vector<std::shared_ptr<part::InvoiceItem>>& GetItems() { return Items; }
  std::vector<std::shared_ptr<part::StructedAdditionalInfo>>& GetStructedAdditionalInfos() {
    return StructedAdditionalInfos;
  }

  std::string Number;
  std::string Currency;
  std::string InvoiceRevisionNumber;
  std::shared_ptr<part::OrganizationInfo> Seller;
  std::shared_ptr<part::OrganizationInfo> Buyer;
  std::shared_ptr<part::ShipperOrConsignee> Shipper;
  std::shared_ptr<part::ShipperOrConsignee> Consignee;
  std::shared_ptr<common::Signer> Signer;
  std::vector<std::shared_ptr<part::StructedAdditionalInfo>> StructedAdditionalInfos;
  std::vector<std::shared_ptr<part::InvoiceItem>> Items;
  std::vector<std::shared_ptr<part::PaymentDocument>> PaymentDocuments;
  ::core::utils::DateTime Date;
  ::core::utils::DateTime InvoiceRevisionDate;
  std::shared_ptr<part::InvoiceTotals> Totals;
};

}  // namespace core::zendra::content::old
