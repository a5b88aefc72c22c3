// A 2,000-line Torg-12 goods table filled as a host fills it, late-bound: per
// line AddItem on the seller title and five puts (the product as text, then
// quantity, price, total and VAT as numbers). Four of the puts publish their
// difference to the title's commons and totals, so every put does constant
// work and the fill stays linear. The peer makes the same calls on the
// model's setters in C++. Both end with the same sums. The work runs on one
// thread: the ratio is of CPU time.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/peak_memory.h"
#include "bench/ratio_reporter.h"
#include "core/content/old/torg12_seller_title.h"
#include "objects/content/torg12_contents.h"
#include "platform/atl/atlbase.h"

namespace {

using core::zendra::content::old::Torg12SellerTitle;

constexpr int kLines = 2000;
constexpr char kProduct[] = "Гвозди строительные 4x100";
constexpr char16_t kProductWide[] = u"Гвозди строительные 4x100";

// Line i's quantity, price, total and VAT.
struct LineAmounts {
  double values[4];
};

LineAmounts Amounts(int line) {
  const double quantity = 1 + line % 13;
  const double price = 10.5 + line % 7;
  const double total = quantity * price;
  return {{quantity, price, total, total / 6}};
}

std::shared_ptr<Torg12SellerTitle> FillModel() {
  std::shared_ptr<Torg12SellerTitle> title = Torg12SellerTitle::Create();
  for (int line = 0; line < kLines; ++line) {
    const LineAmounts amounts = Amounts(line);
    const auto& item = title->AddItem();
    item->SetProduct(kProduct);
    item->SetQuantity(amounts.values[0]);
    item->SetPrice(amounts.values[1]);
    item->SetTotal(amounts.values[2]);
    item->SetVat(amounts.values[3]);
  }
  return title;
}

DISPID IdOf(IDispatch* object, const char16_t* member) {
  LPOLESTR name = const_cast<LPOLESTR>(member);
  DISPID id = DISPID_UNKNOWN;
  if (object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id) != S_OK) std::abort();
  return id;
}

ATL::CComPtr<IDispatch> CallForObject(IDispatch* object, DISPID id) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  if (object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr) != S_OK ||
      result.vt != VT_DISPATCH)
    std::abort();
  ATL::CComPtr<IDispatch> child;
  child.Attach(result.pdispVal);
  return child;
}

void Put(IDispatch* object, DISPID id, VARIANT& argument) {
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&argument, &named, 1, 1};
  if (object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr) !=
      S_OK)
    std::abort();
}

// DISPIDs looked up once, as a host caches them.
struct Ids {
  DISPID addItem = 0, product = 0, amounts[4] = {};
};

std::shared_ptr<Torg12SellerTitle> FillLateBound() {
  std::shared_ptr<Torg12SellerTitle> model = Torg12SellerTitle::Create();
  ATL::CComPtr<ITorg12SellerContent> title = CTorg12SellerContent::Wrap(model, false);
  static Ids ids;  // DISPIDs are never 0 here: 0 means not looked up yet
  ATL::CComVariant product(kProductWide);
  for (int line = 0; line < kLines; ++line) {
    if (ids.addItem == 0) ids.addItem = IdOf(title, u"AddItem");
    const ATL::CComPtr<IDispatch> item = CallForObject(title, ids.addItem);
    if (ids.product == 0) {
      ids.product = IdOf(item, u"Product");
      ids.amounts[0] = IdOf(item, u"Quantity");
      ids.amounts[1] = IdOf(item, u"Price");
      ids.amounts[2] = IdOf(item, u"Total");
      ids.amounts[3] = IdOf(item, u"Vat");
    }
    Put(item, ids.product, product);
    const LineAmounts amounts = Amounts(line);
    for (int at = 0; at < 4; ++at) {
      VARIANT number;
      VariantInit(&number);
      number.vt = VT_R8;
      number.dblVal = amounts.values[at];
      Put(item, ids.amounts[at], number);
    }
  }
  return model;
}

void BM_FillLateBound(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FillLateBound());
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_FillModel(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FillModel());
  state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BM_FillLateBound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillModel)->Unit(benchmark::kMillisecond);

// Both ways must end with the same sums, or the comparison means nothing.
void CheckSameSums() {
  const auto a = FillLateBound();
  const auto b = FillModel();
  const bool same = a->Totals->GetTotal() == b->Totals->GetTotal() && a->Totals->GetVat() == b->Totals->GetVat() &&
                    a->Totals->GetQuantity() == b->Totals->GetQuantity() &&
                    a->Commons->GetTotalSum() == b->Commons->GetTotalSum() &&
                    a->Commons->GetTotalQuantity() == b->Commons->GetTotalQuantity() &&
                    a->Items.size() == b->Items.size() && a->Items.back()->GetProduct() == kProduct;
  if (!same) {
    std::fprintf(stderr, "the two ways disagree on the sums\n");
    std::exit(1);
  }
}

void PrintPeakMemory() {
  double lateBound = 0;
  double model = 0;
  {
    bench::PeakMemory peak;
    const auto title = FillLateBound();
    lateBound = peak.RiseMiB();
  }
  {
    bench::PeakMemory peak;
    const auto title = FillModel();
    model = peak.RiseMiB();
  }
  std::printf("peak memory rise, one fill: late-bound %.1f MiB, model %.1f MiB\n", lateBound, model);
}

}  // namespace

int main(int argc, char** argv) {
  CheckSameSums();
  PrintPeakMemory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("late-bound / model setters, 2000 lines", "BM_FillLateBound", "BM_FillModel");
  benchmark::Shutdown();
  return 0;
}
