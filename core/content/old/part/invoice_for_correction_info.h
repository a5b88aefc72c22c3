#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/content/old/part/invoice_revision_info.h"
#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Invoicing {
class InvoiceForCorrectionInfo;
}

namespace core::zendra::content::old::part {

// A document that a universal correction document corrects, with the
// revisions of it meant. A field counts only with its bit.
struct InvoiceForCorrectionInfo {
  static constexpr std::uint32_t kInvoiceDate = 0x1;
  static constexpr std::uint32_t kInvoiceNumber = 0x2;

  const core::utils::DateTime& GetInvoiceDate() const { return InvoiceDate; }
  const std::string& GetInvoiceNumber() const { return InvoiceNumber; }
  std::vector<std::shared_ptr<InvoiceRevisionInfo>>& GetInvoiceRevisions() { return InvoiceRevisions; }
  void SetInvoiceDate(const core::utils::DateTime& date) {
    InvoiceDate = date;
    presence |= kInvoiceDate;
  }
  void SetInvoiceNumber(std::string text) {
    InvoiceNumber = std::move(text);
    presence |= kInvoiceNumber;
  }
  // Appends a new empty revision and returns it.
  std::shared_ptr<InvoiceRevisionInfo> AddInvoiceRevision();

  // Each present field with its bit, one new revision per entry.
  static void FromProto(const Zendra::Api::Proto::Invoicing::InvoiceForCorrectionInfo& message,
                        InvoiceForCorrectionInfo& info);
  // Date and number when their bits are set (the date as dd.MM.yyyy), every
  // revision.
  void ToProto(Zendra::Api::Proto::Invoicing::InvoiceForCorrectionInfo& message) const;

  core::utils::DateTime InvoiceDate;
  std::string InvoiceNumber;
  std::vector<std::shared_ptr<InvoiceRevisionInfo>> InvoiceRevisions;
  std::uint32_t presence = 0;
};

}  // namespace core::zendra::content::old::part
