/*
 * Turns one line's before and after values of a named amount into its increase and its decrease.
 * The amounts are written straight into the two AmountsDiff fields rather than through the
 * setters, so AmountsWrittenByHand does not move. The excise goes through SetExcise. The rule
 * picks whether an unchanged amount gives an absent or a zero difference.
 */
#include "core/content/old/part/correction_differences.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"

namespace core::zendra::content::old::part {

namespace {

using utils::kAbsentAmount;

// An empty excise text is 0; any other text goes to Stod, which throws when it holds no number.
double Amount(const std::string& text) { return text.empty() ? 0.0 : core::utils::string::Stod(text); }

// Sizes first: the names differ in length.
bool Is(const std::string& field, std::string_view name) { return std::string_view(field) == name; }

}  // namespace

void RecomputeDifference(const std::string& field, const ItemFields& before, const ItemFields& after,
                         AmountsDiff& increase, AmountsDiff& decrease, DifferenceRule rule) {
  const bool legacy = rule == DifferenceRule::Legacy;
  // The difference and its negation, both without a negative zero, which
  // would be written as "-0.00".
  double up = 0.0;
  double down = 0.0;
  // Adding 0.0 turns -0.0 into +0.0, and 0.0 - d is +0.0 when d is ±0. For example, d = -0.0 gives
  // up = 0 and down = 0.
  const auto differ = [&](double d) {
    up = d + 0.0;
    down = 0.0 - d;
  };
  using Read = ItemFields::Amount;
  if (Is(field, "subtotalWithVatExcluded")) {
    differ(utils::SubtractAmounts(after.ReadAmount(Read::TotalWithVatExcluded),
                                  before.ReadAmount(Read::TotalWithVatExcluded)));
    // If d = 0, the increase is 0, and the decrease is absent under Extended but 0 under Legacy.
    // If d = -5, the increase is absent and the decrease is 5.
    increase.TotalWithVatExcluded = up >= 0 ? up : kAbsentAmount;
    decrease.TotalWithVatExcluded = (legacy ? down >= 0 : down > 0) ? down : kAbsentAmount;
  } else if (Is(field, "vat")) {
    differ(utils::SubtractAmounts(after.ReadAmount(Read::Vat), before.ReadAmount(Read::Vat)));
    increase.Vat = up >= 0 ? up : kAbsentAmount;
    decrease.Vat = down > 0 ? down : kAbsentAmount;
  } else if (Is(field, "subtotal")) {
    // This is plain subtraction, not SubtractAmounts. Under Legacy, d = 3 gives an increase of 3
    // and a decrease of 0, so neither side is ever absent.
    differ(after.ReadAmount(Read::Total) - before.ReadAmount(Read::Total));
    if (legacy) {
      increase.Total = std::max(up, 0.0);
      decrease.Total = std::max(down, 0.0);
    } else {
      increase.Total = up >= 0 ? up : kAbsentAmount;
      decrease.Total = down > 0 ? down : kAbsentAmount;
    }
  } else if (Is(field, "excise")) {
    differ(Amount(after.Excise) - Amount(before.Excise));
    constexpr double epsilon = std::numeric_limits<double>::epsilon();
    using core::utils::string::DoubleToString;
    // A rise goes to the increase with "0.00" on the decrease, and a fall the other way round. A
    // change within epsilon clears both sides to empty.
    if (up > epsilon) {
      increase.SetExcise(DoubleToString(up, 2, true));
      decrease.SetExcise("0.00");
    } else if (up < -epsilon) {
      increase.SetExcise("0.00");
      decrease.SetExcise(DoubleToString(down, 2, true));
    } else {
      increase.SetExcise("");
      decrease.SetExcise("");
    }
  }
}

}  // namespace core::zendra::content::old::part
