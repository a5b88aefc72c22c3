#pragma once

// The arithmetic shared by the two kinds of correction line: their
// differences. The containers sum them in CorrectionTotals.

#include <string>

#include "core/content/old/part/amounts_diff.h"
#include "core/content/old/part/item_fields.h"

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

}  // namespace core::zendra::content::old::part
