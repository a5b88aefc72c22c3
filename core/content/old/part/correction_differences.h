#pragma once

// The arithmetic shared by the two kinds of correction line (their
// differences) and by the two containers that sum them (their totals).

#include <memory>
#include <string>
#include <vector>

#include "core/content/old/part/amounts_diff.h"
#include "core/content/old/part/item_fields.h"
#include "core/content/old/part/totals_diff.h"
#include "core/content/old/utils/publishing.h"

namespace core::zendra::content::old::part {

// Where the older title's line differs from the universal document's: an
// unchanged amount without VAT gives 0 in both differences (not 0 and
// absent), and the total's differences are never absent (max(d, 0) and
// max(-d, 0)).
enum class DifferenceRule { Extended, Legacy };

// Recomputes the increase and the decrease of the amount named `field`
// ("subtotalWithVatExcluded", "vat", "subtotal", "excise") from the texts
// before and after; any other name changes nothing. An empty text counts as
// 0; a text without a number raises the stod errors.
void RecomputeDifference(const std::string& field, const ItemFields& before, const ItemFields& after,
                         AmountsDiff& increase, AmountsDiff& decrease, DifferenceRule rule);

// The AmountsDiff and TotalsDiff amounts named `field`; null for a name
// that the totals do not keep ("excise" among them).
double AmountsDiff::*DiffAmount(const std::string& field);
double TotalsDiff::*TotalsAmount(const std::string& field);

// Sets the totals' amount named `field` to the absent-aware sums of the
// lines' differences, over every line, subscribed or not.
template <typename Line>
void RecomputeTotals(const std::string& field, const std::vector<std::shared_ptr<Line>>& lines, TotalsDiff& increase,
                     TotalsDiff& decrease) {
  const auto amount = DiffAmount(field);
  const auto total = TotalsAmount(field);
  if (!amount || !total) return;
  double up = utils::kAbsentAmount;
  double down = utils::kAbsentAmount;
  for (const auto& line : lines) {
    up = utils::AddAmounts(up, (*line->AmountsInc).*amount);
    down = utils::AddAmounts(down, (*line->AmountsDec).*amount);
  }
  increase.*total = up;
  decrease.*total = down;
}

}  // namespace core::zendra::content::old::part
