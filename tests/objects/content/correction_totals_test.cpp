// The totals of the two corrections that keep them, filled late-bound as a
// host fills them: after every followed change the host reads what summing
// every line afresh gives.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/content/old/invoice_correction.h"
#include "core/content/old/part/invoice_correction_table.h"
#include "objects/content/invoice_correction_content.h"
#include "objects/content/invoice_correction_table.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/core/content/old/fresh_totals.h"

namespace {

using content_totals::FreshTotal;
using content_totals::SameAmount;
using core::zendra::content::old::InvoiceCorrection;
using core::zendra::content::old::part::AmountsDiff;
using core::zendra::content::old::part::InvoiceCorrectionTable;
using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;

// Pairs the host's property name with the AmountsDiff field it sets. One random pick then drives
// both the late-bound put and the recompute from the lines.
struct Amount {
  const char16_t* name;
  double AmountsDiff::*line;
};
const Amount kAmounts[] = {
    {u"TotalWithVatExcluded", &AmountsDiff::TotalWithVatExcluded},
    {u"Vat", &AmountsDiff::Vat},
    {u"Total", &AmountsDiff::Total},
};

// A get that fails also fails the test. VT_EMPTY maps back to kAbsentAmount so that an absent
// total compares with the recomputed one.
double HostAmount(const CallResult& result) {
  EXPECT_TRUE(result.ok()) << result;
  return result.vt() == VT_EMPTY ? core::zendra::content::old::utils::kAbsentAmount : result.Double();
}

// Lines added, values put as numbers and as texts, differences and totals
// put by hand, and the manual mode switched, in a random order.
template <typename Model>
void FollowHostChanges(const std::shared_ptr<Model>& model, const LateBoundObject& view, unsigned seed) {
  // Next to numbers written as texts, the list holds the empty text and a text with a leading
  // blank.
  static const char16_t* const texts[] = {u"", u"0", u"0.1", u"0.2", u"0.3", u"10.05", u"1234.567", u" 7.25"};
  // A fixed seed makes each run replay the same 800 changes.
  std::mt19937 random(seed);
  // Picks uniformly from 0 to count - 1. count is never zero, because the first step always adds a
  // line before any row is picked.
  const auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
  std::vector<LateBoundObject> rows;
  bool manual = false;
  int checked = 0;
  for (int step = 0; step < 800; ++step) {
    // Out of 100 draws, 0 to 9 add a line and 10 to 13 set a difference. 14 and 15 toggle manual
    // mode, 16 and 17 put a total by hand, and the remaining 82 put an original or corrected
    // value.
    const std::size_t what = pick(100);
    const Amount& amount = kAmounts[pick(3)];
    if (rows.empty() || what < 10) {
      rows.push_back(view.Call(u"AddItem").Object());
    } else if (what < 14) {
      const LateBoundObject diff = rows[pick(rows.size())].Get(pick(2) ? u"AmountsInc" : u"AmountsDec").Object();
      // Differences are multiples of 1/8, from 0 to 124.875.
      ASSERT_TRUE(diff.Put(amount.name, static_cast<double>(pick(1000)) / 8).ok());
    } else if (what < 16) {
      manual = !manual;
      ASSERT_TRUE(view.Put(u"ManualInitialization", manual).ok());
    } else if (what < 18) {
      ASSERT_TRUE(view.Get(u"TotalsDec").Object().Put(amount.name, 5).ok());
    } else {
      const LateBoundObject& row = rows[pick(rows.size())];
      const LateBoundObject values = row.Get(pick(2) ? u"OriginalValues" : u"CorrectedValues").Object();
      // One put in four is a number between 0 and 999.99, and the others are texts from the list.
      const Arg value =
          pick(4) == 0 ? Arg(static_cast<double>(pick(100000)) / 100) : Arg(texts[pick(std::size(texts))]);
      ASSERT_TRUE(values.Put(amount.name, value).ok());
      // rows grows only through AddItem, in the model's own order, so a row's place in rows equals
      // its index in Items.
      const auto& line = *model->Items.at(static_cast<std::size_t>(&row - rows.data()));
      // Totals are compared only where automatic recompute applies: outside manual mode, and after
      // a change to a line whose original values are followed.
      if (manual || !line.OriginalValues->IsFollowed()) continue;
      ++checked;
      EXPECT_PRED2(SameAmount, HostAmount(view.Get(u"TotalsInc").Object().Get(amount.name)),
                   FreshTotal(model->Items, true, amount.line))
          << "step " << step;
      EXPECT_PRED2(SameAmount, HostAmount(view.Get(u"TotalsDec").Object().Get(amount.name)),
                   FreshTotal(model->Items, false, amount.line))
          << "step " << step;
    }
  }
  // Fails a walk that compared too few totals to mean anything.
  EXPECT_GT(checked, 100);
}

TEST(CorrectionTotals, FollowTheHostsChangesAsARecomputeFromEveryLineWould) {
  const auto correction = InvoiceCorrection::Create();
  FollowHostChanges(correction, LateBoundObject(CInvoiceCorrectionContent::Wrap(correction, false).p), 3);
  const auto table = std::make_shared<InvoiceCorrectionTable>();
  // The same walk runs on the correction content and on a bare table, each with its own seed.
  FollowHostChanges(table, LateBoundObject(CInvoiceCorrectionTable::Wrap(table, false).p), 4);
}

}  // namespace
