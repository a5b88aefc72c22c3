// The totals of a correction as its lines change one by one: sums kept
// exactly, so that any order of changes ends where summing every line
// afresh does.

#include "core/content/old/part/correction_totals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/content/old/invoice_correction.h"
#include "core/content/old/part/invoice_correction_table.h"
#include "core/content/old/part/item_fields.h"
#include "tests/core/content/old/fresh_totals.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

using namespace core::zendra::content::old;
using content_totals::FreshTotal;
using content_totals::SameAmount;
using part::AmountsDiff;
using part::ItemFields;
using part::TotalsDiff;
using utils::AmountSum;
using utils::kAbsentAmount;

// Both are used as amounts in the cases below.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The sum is kept exactly and rounded once when Value is read, so the order of adds and removes
// does not change the result. Nothing added, or everything taken back, gives the absent marker,
// not 0. +infinity is skipped like the absent marker, while -infinity and NaN are counted and can
// be removed again.
TEST(AmountSum, IsTheExactSumRoundedOnce) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const struct {
    const char* label;
    std::initializer_list<double> added, removed;
    double expected;
  } cases[] = {
      {"nothing", {}, {}, kAbsentAmount},
      {"absent amounts only", {kAbsentAmount, kInf}, {}, kAbsentAmount},
      {"all taken back", {0.5, 2}, {2, 0.5}, kAbsentAmount},
      {"tenths", {0.1, 0.2, 0.3}, {}, 0.6},  // one by one: 0.6000000000000001
      {"small after large", {1e16, 1, 1}, {}, 1e16 + 2},
      {"cancelling", {0.1, 0.2, -0.1, -0.2}, {}, 0.0},
      {"taken back in another order", {0.1, 0.2, 0.3, 7}, {0.3, 0.1, 0.2}, 7},
      {"negative", {-0.5, -0.25, 0.125}, {}, -0.625},
      {"negative zero", {-0.0}, {}, 0.0},
      {"subnormals", {tiny, tiny, tiny}, {}, 3 * tiny},
      {"a tie rounds to even", {1, 0x1p-53}, {}, 1},
      {"past the tie rounds up", {1, 0x1p-53, 0x1p-105}, {}, 1 + 0x1p-52},
      {"beyond the largest double and back", {1.5e308, 1.5e308, -1.5e308}, {}, 1.5e308},
      {"beyond the largest double", {1.5e308, 1.5e308}, {}, kInf},
      {"minus infinity", {1, -kInf, 2}, {}, -kInf},
      {"NaN before minus infinity", {1, -kInf, kNan}, {}, kNan},
      {"NaN taken back", {1, -kInf, kNan}, {kNan, -kInf}, 1},
  };
  // Each case starts from a fresh sum and does all of its removes after all of its adds.
  for (const auto& c : cases) {
    AmountSum sum;
    for (double amount : c.added) sum.Add(amount);
    for (double amount : c.removed) sum.Remove(amount);
    // SameAmount lets a NaN match any NaN but tells 0 from -0, so the "negative zero" case needs a
    // +0 result.
    EXPECT_PRED2(SameAmount, sum.Value(), c.expected) << c.label;
  }
}

// The three totalled amounts: their setters on a line's values, and where
// the differences and the totals keep them.
struct Amount {
  // This member and the next point at the text and the double overloads of the same setter; the
  // pointer's declared type selects the overload.
  void (ItemFields::*setText)(std::string);
  void (ItemFields::*setNumber)(double);
  // Writes a difference directly, bypassing the line values.
  void (AmountsDiff::*setByHand)(double);
  double AmountsDiff::*line;
  double TotalsDiff::*total;
};
// One entry per totalled amount; the same name in both setter columns resolves to the two
// overloads by member pointer type.
const Amount kAmounts[] = {
    {&ItemFields::SetTotalWithVatExcluded, &ItemFields::SetTotalWithVatExcluded, &AmountsDiff::SetTotalWithVatExcluded,
     &AmountsDiff::TotalWithVatExcluded, &TotalsDiff::TotalWithVatExcluded},
    {&ItemFields::SetVat, &ItemFields::SetVat, &AmountsDiff::SetVat, &AmountsDiff::Vat, &TotalsDiff::Vat},
    {&ItemFields::SetTotal, &ItemFields::SetTotal, &AmountsDiff::SetTotal, &AmountsDiff::Total, &TotalsDiff::Total},
};

// Random sets of line values, new lines, differences and totals written by
// hand, lines taken out of the list and switches of the manual mode. After
// every set that the container follows, the published total is what summing
// every line afresh gives, to the last bit.
template <typename Container>
void FollowMixedChanges(const std::shared_ptr<Container>& container, unsigned seed) {
  // Includes empty text, tenths that do not add exactly in doubles, a tiny exponent and a leading
  // space.
  static const char* const texts[] = {"", "0", "0.1", "0.2", "0.3", "10.05", "99.99", "1234.567", "1e-7", " 7.25"};
  std::mt19937 random(seed);
  // Uniform over 0 to count - 1; count must be at least 1, which holds because an empty list
  // always takes the add branch first.
  const auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
  auto& lines = container->Items;
  int checked = 0;
  for (int step = 0; step < 3000; ++step) {
    // Out of 100: 10 add a line, 2 erase one, 3 set a difference by hand, 1 toggles manual mode, 2
    // overwrite a total, and the other 82 set a line value.
    const std::size_t what = pick(100);
    const Amount& amount = kAmounts[pick(3)];
    if (lines.empty() || what < 10) {
      container->AddItem();
    } else if (what < 12) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(pick(lines.size())));
    } else if (what < 15) {
      const auto& line = lines[pick(lines.size())];
      ((pick(2) ? *line->AmountsInc : *line->AmountsDec).*amount.setByHand)(static_cast<double>(pick(1000)) / 8);
    } else if (what < 16) {
      container->ManualInitialization = !container->ManualInitialization;
    } else if (what < 18) {
      (*container->TotalsInc).*amount.total = -1;
    } else {
      const auto& line = lines[pick(lines.size())];
      ItemFields& values = pick(2) ? *line->OriginalValues : *line->CorrectedValues;
      if (pick(4) == 0)
        (values.*amount.setNumber)(static_cast<double>(pick(100000)) / 100);
      else
        (values.*amount.setText)(texts[pick(std::size(texts))]);
      // Totals are checked only after a change the container follows with manual mode off;
      // erasures, hand-set differences and overwritten totals are checked at the next such change.
      if (container->ManualInitialization || !values.IsFollowed()) continue;
      ++checked;
      // Both sides are compared, since a change of one value can move the increase and the
      // decrease alike.
      EXPECT_PRED2(SameAmount, (*container->TotalsInc).*amount.total, FreshTotal(lines, true, amount.line))
          << "step " << step;
      EXPECT_PRED2(SameAmount, (*container->TotalsDec).*amount.total, FreshTotal(lines, false, amount.line))
          << "step " << step;
    }
  }
  // Ensures the random walk reached enough checks to mean something.
  EXPECT_GT(checked, 200);
}

TEST(CorrectionTotals, FollowMixedChangesAsARecomputeFromEveryLineWould) {
  // The same walk runs on the bare table and on a full correction, with different seeds.
  FollowMixedChanges(std::make_shared<part::InvoiceCorrectionTable>(), 1);
  FollowMixedChanges(InvoiceCorrection::Create(), 2);
}

// Summed one by one, 0.1, 0.2 and 0.3 give 0.6000000000000001; the exact sum gives 0.6, and taking
// all three back in another order leaves +0, not a remainder.
TEST(CorrectionTotals, LinesThatTakeBackTheirChangesLeaveZeroNotARemainder) {
  const auto correction = InvoiceCorrection::Create();
  for (const char* text : {"0.1", "0.2", "0.3"}) correction->AddItem()->CorrectedValues->SetTotal(text);
  EXPECT_EQ(correction->TotalsInc->Total, 0.6);
  // Setting empty text takes that line's amount out of the total.
  for (std::size_t at : {1, 2, 0}) correction->Items[at]->CorrectedValues->SetTotal("");
  EXPECT_PRED2(SameAmount, correction->TotalsInc->Total, 0.0);
  Zendra::Api::Proto::Invoicing::InvoiceCorrectionInfo message;
  correction->ToProto(message);
  // A zero total is written as "0".
  EXPECT_EQ(message.totalsinc().total(), "0");
}

}  // namespace
