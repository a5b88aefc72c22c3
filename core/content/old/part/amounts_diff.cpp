/*
 * Holds one correction line's increase or decrease and counts, for the whole process, every amount
 * written through the setters or FromProto. Each double setter stores its value through
 * WriteByHand, which bumps one atomic counter. Each text setter parses with Stod first and then
 * calls the double setter. CorrectionTotals compares the counter with the value it saw when it
 * last recorded, so it knows when its sums may be stale.
 */
#include "core/content/old/part/amounts_diff.h"

#include <atomic>
#include <cmath>

#include "core/content/old/utils/item_texts.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

using core::utils::string::DoubleToString;
using core::utils::string::Stod;

// Readers only compare this value with one they saw earlier, so relaxed operations are enough.
std::atomic<std::uint64_t> handWrites{0};

// Stores `value` and counts it.
void WriteByHand(double& amount, double value) {
  amount = value;
  handWrites.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::uint64_t AmountsWrittenByHand() { return handWrites.load(std::memory_order_relaxed); }

void AmountsDiff::SetExcise(const std::string& text) {
  Excise = utils::ClearNoValueMarker(text, utils::kNoExciseMarker);
}
void AmountsDiff::SetTotalWithVatExcluded(double value) { WriteByHand(TotalWithVatExcluded, value); }
void AmountsDiff::SetVat(double value) { WriteByHand(Vat, value); }
void AmountsDiff::SetTotal(double value) { WriteByHand(Total, value); }
// Stod throws before the double setter runs, so a bad text neither changes the amount nor moves
// the counter.
void AmountsDiff::SetTotalWithVatExcluded(const std::string& text) { SetTotalWithVatExcluded(Stod(text)); }
void AmountsDiff::SetVat(const std::string& text) { SetVat(Stod(text)); }
void AmountsDiff::SetTotal(const std::string& text) { SetTotal(Stod(text)); }

bool AmountsDiff::IsEmpty() const {
  return Excise.empty() && utils::IsAbsentAmount(std::fabs(TotalWithVatExcluded)) &&
         utils::IsAbsentAmount(std::fabs(Vat)) && utils::IsAbsentAmount(std::fabs(Total));
}

// Each present amount goes through its text setter, so reading a message moves
// AmountsWrittenByHand once per amount, even when the value is unchanged.
void AmountsDiff::FromProto(const Zendra::Api::Proto::Invoicing::InvoiceItemAmountsDiff& message, AmountsDiff& diff) {
  if (message.has_excise()) diff.SetExcise(message.excise());
  if (message.has_totalwithvatexcluded()) diff.SetTotalWithVatExcluded(message.totalwithvatexcluded());
  if (message.has_vat()) diff.SetVat(message.vat());
  if (message.has_total()) diff.SetTotal(message.total());
}

void AmountsDiff::ToProto(Zendra::Api::Proto::Invoicing::InvoiceItemAmountsDiff& message) const {
  if (!Excise.empty()) message.set_excise(Excise);
  if (!utils::IsAbsentAmount(TotalWithVatExcluded))
    message.set_totalwithvatexcluded(DoubleToString(TotalWithVatExcluded, 2, true));
  if (!utils::IsAbsentAmount(Vat)) message.set_vat(DoubleToString(Vat, 2, true));
  if (!utils::IsAbsentAmount(Total)) message.set_total(DoubleToString(Total, 2, true));
}

}  // namespace core::zendra::content::old::part
