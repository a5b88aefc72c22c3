#pragma once

#include <string>

#include "foundation/core/utils/datetime.h"

namespace core::zendra::content::old::part {

// An invoice that an invoice correction corrects. Empty texts and dates
// before 1970 are absent.
struct OriginalInvoice {
  std::string Number;
  std::string InvoiceRevisionNumber;
  core::utils::DateTime Date;
  core::utils::DateTime InvoiceRevisionDate;
};

}  // namespace core::zendra::content::old::part
