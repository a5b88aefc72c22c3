#pragma once

// What a correction's total of one amount is when every line is summed
// afresh, for tests that change lines in many ways and compare.

#include <cmath>
#include <memory>
#include <vector>

#include "core/content/old/part/amounts_diff.h"
#include "core/content/old/utils/amount_sum.h"

namespace content_totals {

using core::zendra::content::old::part::AmountsDiff;

template <typename Line>
double FreshTotal(const std::vector<std::shared_ptr<Line>>& lines, bool increase, double AmountsDiff::*amount) {
  core::zendra::content::old::utils::AmountSum sum;
  for (const auto& line : lines) sum.Add((increase ? *line->AmountsInc : *line->AmountsDec).*amount);
  return sum.Value();
}

// The same double, a NaN as any NaN and 0 not as -0.
inline bool SameAmount(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

}  // namespace content_totals
