/*
 * Keeps exact running sums of every line's increase and decrease for each named amount. Next to
 * each sum it stores each line's last summed part, so a change of one line costs one Remove and
 * one Add. The position of a name in kNamed is its amount index. When Holds fails, the template
 * Apply falls back to Recompute: Restart, then Record for each line, then Write. Appended grows
 * the records; Forget and Appended drop them.
 */
#include "core/content/old/part/correction_totals.h"

#include <bit>
#include <string_view>
#include <utility>

namespace core::zendra::content::old::part {

namespace {

// Ties each field name to its member in a line's AmountsDiff and in the TotalsDiff. The order of
// kNamed must match kAmounts.
struct Named {
  std::string_view field;
  double AmountsDiff::*line;
  double TotalsDiff::*total;
};

const Named kNamed[] = {
    {"subtotalWithVatExcluded", &AmountsDiff::TotalWithVatExcluded, &TotalsDiff::TotalWithVatExcluded},
    {"vat", &AmountsDiff::Vat, &TotalsDiff::Vat},
    {"subtotal", &AmountsDiff::Total, &TotalsDiff::Total},
};

}  // namespace

// Amounts start recorded with empty part lists, so they hold for zero lines. The counter snapshot
// keeps earlier hand writes from forcing a recompute.
CorrectionTotals::CorrectionTotals() {
  for (auto& amount : amounts_) amount.handWrites = AmountsWrittenByHand();
}

int CorrectionTotals::AmountIndex(const std::string& field) {
  for (int at = 0; at < kAmounts; ++at) {
    if (std::string_view(field) == kNamed[at].field) return at;  // sizes first
  }
  return -1;
}

// Only the increase parts are counted, because Restart and Appended always size both sides alike.
bool CorrectionTotals::Holds(int amount, std::size_t lines) const {
  const Amount& held = amounts_[amount];
  return held.recorded && held.handWrites == AmountsWrittenByHand() && held.increase.parts.size() == lines;
}

void CorrectionTotals::Restart(int amount, std::size_t lines) {
  Amount& restarted = amounts_[amount];
  for (Side* side : {&restarted.increase, &restarted.decrease}) {
    side->sum = {};
    // Each index holds the absent value until Record fills it, and the sum starts from nothing.
    side->parts.assign(lines, utils::kAbsentAmount);
  }
  restarted.recorded = true;
  restarted.handWrites = AmountsWrittenByHand();
}

void CorrectionTotals::Record(int amount, std::size_t index, const AmountsDiff& increase, const AmountsDiff& decrease) {
  const auto part = kNamed[amount].line;
  Amount& recorded = amounts_[amount];
  // Assumes Restart has already sized the parts to the number of lines and that index is below it.
  recorded.increase.parts[index] = increase.*part;
  recorded.increase.sum.Add(increase.*part);
  recorded.decrease.parts[index] = decrease.*part;
  recorded.decrease.sum.Add(decrease.*part);
}

void CorrectionTotals::Replace(int amount, std::size_t index, const AmountsDiff& increase,
                               const AmountsDiff& decrease) {
  const auto part = kNamed[amount].line;
  Amount& recorded = amounts_[amount];
  for (auto [side, now] :
       {std::pair{&recorded.increase, increase.*part}, std::pair{&recorded.decrease, decrease.*part}}) {
    double& was = side->parts[index];
    // An unchanged part keeps the sum, and the value it last rounded to.
    if (std::bit_cast<std::uint64_t>(was) == std::bit_cast<std::uint64_t>(now)) continue;
    // The value taken out is the one added earlier for this index, so the sum stays equal to the
    // sum of the current parts.
    side->sum.Remove(was);
    side->sum.Add(now);
    was = now;
  }
}

void CorrectionTotals::Write(int amount, TotalsDiff& increase, TotalsDiff& decrease) const {
  const auto total = kNamed[amount].total;
  increase.*total = amounts_[amount].increase.sum.Value();
  decrease.*total = amounts_[amount].decrease.sum.Value();
}

void CorrectionTotals::Appended(std::size_t count) {
  for (int at = 0; at < kAmounts; ++at) {
    Amount& amount = amounts_[at];
    // count includes the new line, so the records must hold for the old count. If they don't, they
    // are dropped rather than grown, and the next change recomputes.
    if (!Holds(at, count - 1)) {
      amount.recorded = false;
      continue;
    }
    // The new line's part starts absent and the sums are left as they are.
    amount.increase.parts.push_back(utils::kAbsentAmount);
    amount.decrease.parts.push_back(utils::kAbsentAmount);
  }
}

void CorrectionTotals::Forget(const std::string& field) {
  const int amount = AmountIndex(field);
  // A name outside kNamed leaves every record as it is.
  if (amount >= 0) amounts_[amount].recorded = false;
}

void CorrectionTotals::ForgetAll() {
  for (auto& amount : amounts_) amount.recorded = false;
}

}  // namespace core::zendra::content::old::part
