#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/common/organization_info.h"
#include "core/content/common/signer.h"
#include "core/content/old/part/correction_totals.h"
#include "core/content/old/part/invoice_correction_item.h"
#include "core/content/old/part/original_invoice.h"
#include "core/content/old/part/totals_diff.h"
#include "core/content/old/utils/publishing.h"
#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Invoicing {
class InvoiceCorrectionInfo;
}

namespace core::zendra::content::old {

// An invoice correction of the older format (5.02). Items added while
// ManualInitialization is false are subscribed, and their changes update
// the totals while it stays false (part::CorrectionTotals). Always owned by
// a std::shared_ptr (made by Create or FromXml): it subscribes to its items
// through one.
class InvoiceCorrection : public utils::IItemSubscriber,
                          public part::CorrectionTotals::LineOwner,
                          public std::enable_shared_from_this<InvoiceCorrection> {
 public:
  static std::shared_ptr<InvoiceCorrection> Create();
  // A new correction read from the title's XML. Bytes that do not parse
  // raise E_ZENDRA_OBJECT_SCHEME_PARSE_XML; a document without the expected
  // elements keeps the defaults; number and converter errors propagate.
  static std::shared_ptr<InvoiceCorrection> FromXml(const void* data, std::size_t size);
  // Fills this correction from every "Документ" of the title, as FromXml.
  // Items read from the file are connected to nothing: changing their
  // values recomputes neither their differences nor the totals.
  void ReadXml(const void* data, std::size_t size);

  const std::string& GetInvoiceCorrectionNumber() const { return InvoiceCorrectionNumber; }
  const std::string& GetCurrency() const { return Currency; }
  const std::string& GetInvoiceCorrectionRevisionNumber() const { return InvoiceCorrectionRevisionNumber; }
  const std::shared_ptr<part::OrganizationInfo>& GetSeller() const { return Seller; }
  const std::shared_ptr<part::OrganizationInfo>& GetBuyer() const { return Buyer; }
  const std::shared_ptr<common::Signer>& GetSigner() const { return Signer; }
  const std::shared_ptr<part::TotalsDiff>& GetTotalsInc() const { return TotalsInc; }
  const std::shared_ptr<part::TotalsDiff>& GetTotalsDec() const { return TotalsDec; }
  const core::utils::DateTime& GetInvoiceCorrectionDate() const { return InvoiceCorrectionDate; }
  const core::utils::DateTime& GetInvoiceCorrectionRevisionDate() const { return InvoiceCorrectionRevisionDate; }
  std::vector<std::shared_ptr<part::OriginalInvoice>>& GetOriginalInvoices() { return OriginalInvoices; }
  std::vector<std::shared_ptr<part::InvoiceCorrectionItem>>& GetItems() { return Items; }
  std::vector<std::shared_ptr<part::StructedAdditionalInfo>>& GetStructedAdditionalInfos() {
    return StructedAdditionalInfos;
  }
  bool GetManualInitialization() const { return ManualInitialization; }
  // The format version, which is not stored.
  static const char* GetInvoiceVersion() { return "5.02"; }

  void SetInvoiceCorrectionNumber(std::string text) { InvoiceCorrectionNumber = std::move(text); }
  void SetInvoiceCorrectionRevisionNumber(std::string text) { InvoiceCorrectionRevisionNumber = std::move(text); }
  void SetCurrency(std::string text) { Currency = std::move(text); }
  void SetInvoiceCorrectionDate(const core::utils::DateTime& date) { InvoiceCorrectionDate = date; }
  void SetInvoiceCorrectionRevisionDate(const core::utils::DateTime& date) { InvoiceCorrectionRevisionDate = date; }
  // Connects or disconnects no item already there.
  void SetManualInitialization(bool manual) { ManualInitialization = manual; }

  // Appends a new item and returns it. Unless ManualInitialization is true,
  // the item subscribes to its values before and after, then the correction
  // to its values after and before; a correction not owned by a
  // std::shared_ptr raises std::bad_weak_ptr and is left as it was.
  std::shared_ptr<part::InvoiceCorrectionItem> AddItem();
  std::shared_ptr<part::OriginalInvoice> AddOriginalInvoice();
  std::shared_ptr<part::StructedAdditionalInfo> AddStructedAdditionalInfo(std::string key, std::string value);

  // Recomputes the totals' amount named by the field from every item.
  void OnItemChanged(const std::string& field) override;

  // Version 2; the first original invoice only; texts, dates (dd.MM.yyyy),
  // parties, signer and totals when not empty; every item and additional
  // info. The stored totals are sent as they are.
  void ToProto(Zendra::Api::Proto::Invoicing::InvoiceCorrectionInfo& message) const;

  std::string InvoiceCorrectionNumber;
  std::string Currency;
  std::string InvoiceCorrectionRevisionNumber;
  std::shared_ptr<part::OrganizationInfo> Seller = std::make_shared<part::OrganizationInfo>();
  std::shared_ptr<part::OrganizationInfo> Buyer = std::make_shared<part::OrganizationInfo>();
  std::shared_ptr<common::Signer> Signer = std::make_shared<common::Signer>();
  std::shared_ptr<part::TotalsDiff> TotalsInc = std::make_shared<part::TotalsDiff>();
  std::shared_ptr<part::TotalsDiff> TotalsDec = std::make_shared<part::TotalsDiff>();
  core::utils::DateTime InvoiceCorrectionDate;
  core::utils::DateTime InvoiceCorrectionRevisionDate;
  std::vector<std::shared_ptr<part::OriginalInvoice>> OriginalInvoices;
  std::vector<std::shared_ptr<part::InvoiceCorrectionItem>> Items;
  std::vector<std::shared_ptr<part::StructedAdditionalInfo>> StructedAdditionalInfos;
  bool ManualInitialization = false;

 private:
  // Item `index` changed the amount named by the field.
  void OnLineChanged(std::size_t index, const void* item, const std::string& field) override;

  part::CorrectionTotals totals_;
};

}  // namespace core::zendra::content::old
