#pragma once

#include <cstdint>
#include <string>

#include "core/content/old/utils/publishing.h"

namespace Zendra::Api::Proto::Invoicing {
class InvoiceItemAmountsDiff;
}

namespace core::zendra::content::old::part {

// The increase or the decrease of one correction line. Amounts are absent
// (kAbsentAmount) until set; an empty excise is an absent one.
struct AmountsDiff {
  const std::string& GetExcise() const { return Excise; }
  double GetTotalWithVatExcluded() const { return TotalWithVatExcluded; }
  double GetVat() const { return Vat; }
  double GetTotal() const { return Total; }

  // The marker "без акциза" in any letter case is stored as the empty text.
  void SetExcise(const std::string& text);
  // The amount setters and FromProto count in AmountsWrittenByHand.
  void SetTotalWithVatExcluded(double value);
  void SetVat(double value);
  void SetTotal(double value);
  // Texts are parsed as stod parses them; a failure leaves the amount as it was.
  void SetTotalWithVatExcluded(const std::string& text);
  void SetVat(const std::string& text);
  void SetTotal(const std::string& text);

  // The excise is empty and every amount absent.
  bool IsEmpty() const;

  // Present amounts are parsed into the part, a present excise goes through
  // SetExcise; absent fields leave the part as it was.
  static void FromProto(const Zendra::Api::Proto::Invoicing::InvoiceItemAmountsDiff& message, AmountsDiff& diff);
  // Present amounts with two decimals, the excise when not empty.
  void ToProto(Zendra::Api::Proto::Invoicing::InvoiceItemAmountsDiff& message) const;

  std::string Excise;
  double TotalWithVatExcluded = utils::kAbsentAmount;
  double Vat = utils::kAbsentAmount;
  double Total = utils::kAbsentAmount;
};

// How many amounts the setters and FromProto of any AmountsDiff have written:
// the amounts that change other than by their line's own recomputation.
// Totals kept as running sums of their lines' differences compare it with
// the count they last saw to learn that some line may have changed behind
// them.
std::uint64_t AmountsWrittenByHand();

}  // namespace core::zendra::content::old::part
