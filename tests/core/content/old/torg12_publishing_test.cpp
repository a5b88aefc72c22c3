// Goods lines of a Torg-12 seller title publish every change of their amounts
// and counts; the waybill's commons always add it, its totals only while they
// are not initialized by hand.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "core/content/old/part/torg12_commons.h"
#include "core/content/old/part/torg12_totals.h"
#include "core/content/old/part/torg_item.h"
#include "core/content/old/torg12_seller_title.h"

namespace {

using core::zendra::content::old::Torg12SellerTitle;
using core::zendra::content::old::part::TorgItem;

struct Sums {
  double commons;
  double totals;
};

TEST(Torg12Publishing, EachSummaryFollowsItsOwnFields) {
  using Set = std::function<void(TorgItem&, double)>;
  using Get = std::function<double(const Torg12SellerTitle&)>;
  const struct {
    const char* field;
    Set set;
    Get commons;  // null: the commons keep no sum of this field
    Get totals;
  } cases[] = {
      {"quantity", [](TorgItem& i, double v) { i.SetQuantity(v); },
       [](const Torg12SellerTitle& t) { return t.Commons->GetTotalQuantity(); },
       [](const Torg12SellerTitle& t) { return t.Totals->GetQuantity(); }},
      {"gross", [](TorgItem& i, double v) { i.SetGrossQuantity(v); },
       [](const Torg12SellerTitle& t) { return t.Commons->GetTotalGrossQuantity(); },
       [](const Torg12SellerTitle& t) { return t.Totals->GetGrossQuantity(); }},
      {"total", [](TorgItem& i, double v) { i.SetTotal(v); },
       [](const Torg12SellerTitle& t) { return t.Commons->GetTotalSum(); },
       [](const Torg12SellerTitle& t) { return t.Totals->GetTotal(); }},
      {"parcels", [](TorgItem& i, double v) { i.SetParcelsQuantity(static_cast<int>(v)); },
       [](const Torg12SellerTitle& t) { return double(t.Commons->GetTotalParcelsQuantity()); },
       [](const Torg12SellerTitle& t) { return double(t.Totals->GetParcelsQuantity()); }},
      {"vat", [](TorgItem& i, double v) { i.SetVat(v); }, nullptr,
       [](const Torg12SellerTitle& t) { return t.Totals->GetVat(); }},
      {"without vat", [](TorgItem& i, double v) { i.SetTotalWithVatExcluded(v); }, nullptr,
       [](const Torg12SellerTitle& t) { return t.Totals->GetTotalWithVatExcluded(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    Torg12SellerTitle title;
    auto& first = *title.AddItem();
    std::vector<Sums> seen;
    const auto look = [&] { seen.push_back({c.commons ? c.commons(title) : 0, c.totals(title)}); };
    c.set(first, 5);
    look();
    c.set(first, 3);
    look();
    c.set(*title.AddItem(), 2);
    look();
    // The silent setters and other fields reach neither summary.
    first.SetPrice(1000);
    first.SetParcelCapacity(1000);
    look();
    const double commons = c.commons ? 1 : 0;
    const std::vector<double> expected = {5, 3, 5, 5};
    for (std::size_t at = 0; at < expected.size(); ++at) {
      EXPECT_EQ(seen[at].commons, commons * expected[at]) << at;
      EXPECT_EQ(seen[at].totals, expected[at]) << at;
    }
  }
}

TEST(Torg12Publishing, ManualTotalsIgnoreChangesForGoodWhileCommonsKeepAdding) {
  Torg12SellerTitle title;
  title.Totals->SetManualInitialization(true);
  auto& line = *title.AddItem();  // subscribed whatever the switch says
  line.SetTotal(10);
  EXPECT_EQ(title.Totals->GetTotal(), 0);
  title.Totals->SetManualInitialization(false);
  line.SetTotal(15);
  EXPECT_EQ(title.Totals->GetTotal(), 5);
  EXPECT_EQ(title.Commons->GetTotalSum(), 15);

  // Values written into the summaries are where later changes start.
  title.Commons->SetTotalSum(100);
  title.Totals->SetTotal(100);
  line.SetTotal(20);
  EXPECT_EQ(title.Commons->GetTotalSum(), 105);
  EXPECT_EQ(title.Totals->GetTotal(), 105);
}

TEST(Torg12Publishing, ParcelCountsNeverOverflow) {
  const struct {
    const char* name;
    std::vector<int> lines;  // each line set from 0 to this count
    int expected;
  } cases[] = {
      {"two of the largest", {INT_MAX, INT_MAX}, INT_MAX},
      {"two of the smallest", {INT_MIN, INT_MIN}, INT_MIN},
      // Clamped at the overflow, then summed on from the clamped value.
      {"back in range", {INT_MAX, INT_MAX, INT_MIN}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Torg12SellerTitle title;
    for (const int count : c.lines) title.AddItem()->SetParcelsQuantity(count);
    EXPECT_EQ(title.Commons->GetTotalParcelsQuantity(), c.expected);
    EXPECT_EQ(title.Totals->GetParcelsQuantity(), c.expected);
  }
  // A line's own difference spans the whole 32-bit range.
  Torg12SellerTitle title;
  auto& line = *title.AddItem();
  line.SetParcelsQuantity(INT_MIN);
  line.SetParcelsQuantity(INT_MAX);
  EXPECT_EQ(title.Totals->GetParcelsQuantity(), INT_MAX);
  EXPECT_EQ(title.Commons->GetTotalParcelsQuantity(), INT_MAX);
}

}  // namespace
