#pragma once

// The totals of an invoice: filled by the invoice title, read by the content
// objects. Absent amounts are utils::kAbsentAmount.

#include "core/content/old/utils/publishing.h"

namespace core::zendra::content::old::part {

struct InvoiceTotals {
  double GetTotalWithVatExcluded() const { return TotalWithVatExcluded; }
  double GetVat() const { return Vat; }
  double GetTotal() const { return Total; }

  void SetTotalWithVatExcluded(double value) { TotalWithVatExcluded = value; }
  void SetVat(double value) { Vat = value; }
  void SetTotal(double value) { Total = value; }

  double TotalWithVatExcluded = utils::kAbsentAmount;
  double Vat = utils::kAbsentAmount;
  double Total = utils::kAbsentAmount;
};

}  // namespace core::zendra::content::old::part
