#pragma once

#include <cstdint>
#include <string>

#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Invoicing {
class InvoiceRevisionInfo;
}

namespace core::zendra::content::old::part {

// One revision of a corrected invoice. A field counts only with its bit.
struct InvoiceRevisionInfo {
  static constexpr std::uint32_t kRevisionDate = 0x1;
  static constexpr std::uint32_t kRevisionNumber = 0x2;

  const core::utils::DateTime& GetRevisionDate() const { return RevisionDate; }
  const std::string& GetRevisionNumber() const { return RevisionNumber; }
  void SetRevisionDate(const core::utils::DateTime& date) {
    RevisionDate = date;
    presence |= kRevisionDate;
  }
  void SetRevisionNumber(std::string text) {
    RevisionNumber = std::move(text);
    presence |= kRevisionNumber;
  }

  // Each present field with its bit.
  static void FromProto(const Zendra::Api::Proto::Invoicing::InvoiceRevisionInfo& message, InvoiceRevisionInfo& info);
  // Each field whose bit is set; the date as dd.MM.yyyy whatever it is.
  void ToProto(Zendra::Api::Proto::Invoicing::InvoiceRevisionInfo& message) const;

  core::utils::DateTime RevisionDate;
  std::string RevisionNumber;
  std::uint32_t presence = 0;
};

}  // namespace core::zendra::content::old::part
