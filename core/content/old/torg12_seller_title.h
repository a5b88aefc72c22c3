#pragma once

// The seller (consignor) title of a Torg-12 goods waybill.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/content/common/grounds.h"
#include "core/content/common/official.h"
#include "core/content/common/organization_info.h"
#include "core/content/common/signer.h"
#include "core/content/old/part/torg12_commons.h"
#include "core/content/old/part/torg12_totals.h"
#include "core/content/old/part/torg_item.h"
#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Invoicing {
class Torg12SellerTitleInfo;
}

namespace core::zendra::content::old {

// Parts are never null. The shipper's Department and Okdp carry its
// structural subdivision and OKDP code.
struct Torg12SellerTitle {
  static std::unique_ptr<Torg12SellerTitle> Create();
  // Bytes that do not parse raise E_ZENDRA_OBJECT_SCHEME_PARSE_XML; number
  // and converter errors propagate and the half-read title is dropped.
  static std::unique_ptr<Torg12SellerTitle> FromXml(const void* data, std::size_t size);
  // Totals read from the file replace the running sums of the lines before
  // them; lines after them add to what was read.
  void ReadXml(const void* data, std::size_t size);

  // A new line, subscribed by Commons and then Totals (whatever
  // ManualInitialization says).
  std::shared_ptr<part::TorgItem>& AddItem();
  std::vector<std::shared_ptr<part::TorgItem>>& GetItems() { return Items; }

  // Dates only when from 1970 on, parts only when not empty, the total always;
  // fields 3 and 4 (the two boxes) are left to the sender.
  std::unique_ptr<Zendra::Api::Proto::Invoicing::Torg12SellerTitleInfo> ToProto() const;
  // The same into a fresh `message`, which may live on an arena.
  void ToProto(Zendra::Api::Proto::Invoicing::Torg12SellerTitleInfo& message) const;

  std::int32_t AttachmentSheetsQuantity = 0;
  core::utils::DateTime Date;
  core::utils::DateTime WaybillDate;
  core::utils::DateTime SupplyDate;
  std::shared_ptr<part::OrganizationInfo> Seller = std::make_shared<part::OrganizationInfo>();
  std::shared_ptr<part::OrganizationInfo> Buyer = std::make_shared<part::OrganizationInfo>();
  std::shared_ptr<part::OrganizationInfo> Shipper = std::make_shared<part::OrganizationInfo>();
  std::shared_ptr<part::OrganizationInfo> Consignee = std::make_shared<part::OrganizationInfo>();
  std::shared_ptr<common::Official> SupplyAllowedBy = std::make_shared<common::Official>();
  std::shared_ptr<common::Official> SupplyPerformedBy = std::make_shared<common::Official>();
  std::shared_ptr<common::Official> ChiefAccountant = std::make_shared<common::Official>();
  std::shared_ptr<common::Signer> Signer = std::make_shared<common::Signer>();
  std::shared_ptr<part::Grounds> Grounds = std::make_shared<part::Grounds>();
  std::shared_ptr<part::Torg12Commons> Commons = std::make_shared<part::Torg12Commons>();
  std::shared_ptr<part::Torg12Totals> Totals = std::make_shared<part::Torg12Totals>();
  std::string Number;
  std::string WaybillNumber;
  std::string OperationCode;
  std::string AdditionalInfo;
  std::vector<std::shared_ptr<part::TorgItem>> Items;
};

}  // namespace core::zendra::content::old
