#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/content/old/utils/publishing.h"

namespace Zendra::Api::Proto::Invoicing {
class InvoiceTotalsDiff;
}

namespace pugi {
class xml_node;
}

namespace core::zendra::content::old::part {

// The increase or the decrease of a whole correction. Amounts are absent
// (kAbsentAmount) until set.
struct TotalsDiff {
  double GetTotalWithVatExcluded() const { return TotalWithVatExcluded; }
  double GetVat() const { return Vat; }
  double GetTotal() const { return Total; }

  void SetTotalWithVatExcluded(double value) { TotalWithVatExcluded = value; }
  void SetVat(double value) { Vat = value; }
  void SetTotal(double value) { Total = value; }
  // Texts are parsed as stod parses them; a failure leaves the amount as it was.
  void SetTotalWithVatExcluded(const std::string& text);
  void SetVat(const std::string& text);
  void SetTotal(const std::string& text);

  // Every amount absent.
  bool IsEmpty() const;

  // Present fields are parsed into the part; a total whose magnitude is not
  // above the double's epsilon ("0.00", which ToProto writes for an absent
  // one) leaves the total as it was.
  static void FromProto(const Zendra::Api::Proto::Invoicing::InvoiceTotalsDiff& message, TotalsDiff& diff);
  // Present amounts with two decimals; the total always, trimmed ("150.5",
  // "150"), and "0.00" when absent.
  void ToProto(Zendra::Api::Proto::Invoicing::InvoiceTotalsDiff& message) const;

  // A totals element of a correction title ("ВсегоУвел", "ВсегоУм"): the two
  // amounts from its attributes ("СтТовУчНалВсего", "СтТовБезНДСВсего") and
  // the VAT from its first child. An element without attributes reads
  // nothing, its VAT included. Number and converter errors propagate.
  static std::shared_ptr<TotalsDiff> FromXml(const pugi::xml_node& element, const char* encoding,
                                             std::size_t encodingLength);

  double TotalWithVatExcluded = utils::kAbsentAmount;
  double Vat = utils::kAbsentAmount;
  double Total = utils::kAbsentAmount;
};

}  // namespace core::zendra::content::old::part
