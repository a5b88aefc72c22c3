// A 2,000-row correction table filled as a host fills it, late-bound: per
// row AddItem, the values before and after, and three puts on each (total,
// amount without VAT, VAT) as numbers, in automatic mode, so each put
// recomputes the row's difference and brings that total up to date.
// The peer makes the same calls on the model's setters in C++. Both end with
// the same totals. The work runs on one thread: the ratio is of the thread's
// CPU time, both ways timed in the same iterations.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/peak_memory.h"
#include "bench/side_by_side.h"
#include "core/content/old/part/invoice_correction_table.h"
#include "objects/content/invoice_correction_table.h"
#include "platform/atl/atlbase.h"

namespace {

using core::zendra::content::old::part::InvoiceCorrectionTable;
using core::zendra::content::old::part::ItemFields;

constexpr int kRows = 2000;

// Row i's amounts before and after: a rise on some rows, a cut on others.
struct RowAmounts {
  double before[3];
  double after[3];
};

RowAmounts Amounts(int row) {
  const double base = 100.0 + row % 97;
  const double factor = row % 3 == 0 ? 1.1 : 0.9;
  return {{base, base * 0.2, base * 1.2}, {base * factor, base * factor * 0.2, base * factor * 1.2}};
}

void Fill(ItemFields& fields, const double (&amounts)[3]) {
  fields.SetTotalWithVatExcluded(amounts[0]);
  fields.SetVat(amounts[1]);
  fields.SetTotal(amounts[2]);
}

std::shared_ptr<InvoiceCorrectionTable> FillModel() {
  auto table = std::make_shared<InvoiceCorrectionTable>();
  for (int row = 0; row < kRows; ++row) {
    const RowAmounts amounts = Amounts(row);
    const auto item = table->AddItem();
    Fill(*item->CorrectedValues, amounts.after);
    Fill(*item->OriginalValues, amounts.before);
  }
  return table;
}

// DISPIDs looked up once, as a host caches them.
struct Ids {
  DISPID addItem, correctedValues, originalValues, amounts[3];
};

DISPID IdOf(IDispatch* object, const char16_t* member) {
  LPOLESTR name = const_cast<LPOLESTR>(member);
  DISPID id = DISPID_UNKNOWN;
  if (object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id) != S_OK) std::abort();
  return id;
}

ATL::CComPtr<IDispatch> GetObject(IDispatch* object, DISPID id, WORD flags) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  if (object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &none, &result, nullptr, nullptr) != S_OK ||
      result.vt != VT_DISPATCH)
    std::abort();
  ATL::CComPtr<IDispatch> child;
  child.Attach(result.pdispVal);
  return child;
}

void PutNumber(IDispatch* object, DISPID id, double value) {
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_R8;
  argument.dblVal = value;
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&argument, &named, 1, 1};
  if (object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr) !=
      S_OK)
    std::abort();
}

void FillFields(IDispatch* fields, const Ids& ids, const double (&amounts)[3]) {
  for (int at = 0; at < 3; ++at) PutNumber(fields, ids.amounts[at], amounts[at]);
}

std::shared_ptr<InvoiceCorrectionTable> FillLateBound() {
  auto model = std::make_shared<InvoiceCorrectionTable>();
  ATL::CComPtr<IInvoiceCorrectionTable> table = CInvoiceCorrectionTable::Wrap(model, false);
  static Ids ids{};  // DISPIDs are never 0 here: 0 means not looked up yet
  for (int row = 0; row < kRows; ++row) {
    if (ids.addItem == 0) ids.addItem = IdOf(table, u"AddItem");
    const ATL::CComPtr<IDispatch> item = GetObject(table, ids.addItem, DISPATCH_METHOD);
    if (ids.correctedValues == 0) {
      ids.correctedValues = IdOf(item, u"CorrectedValues");
      ids.originalValues = IdOf(item, u"OriginalValues");
    }
    const RowAmounts amounts = Amounts(row);
    const ATL::CComPtr<IDispatch> after = GetObject(item, ids.correctedValues, DISPATCH_PROPERTYGET);
    const ATL::CComPtr<IDispatch> before = GetObject(item, ids.originalValues, DISPATCH_PROPERTYGET);
    if (ids.amounts[0] == 0) {
      ids.amounts[0] = IdOf(after, u"TotalWithVatExcluded");
      ids.amounts[1] = IdOf(after, u"Vat");
      ids.amounts[2] = IdOf(after, u"Total");
    }
    FillFields(after, ids, amounts.after);
    FillFields(before, ids, amounts.before);
  }
  return model;
}

// Each iteration fills the table both ways, late-bound first, so that the
// ratio compares runs under the same load.
void BM_FillLateBound(benchmark::State& state) {
  bench::SideBySide timing(state, bench::SideBySide::Clock::ThreadCpu);
  for (auto _ : state) {
    timing.Ours([] { benchmark::DoNotOptimize(FillLateBound()); });
    timing.Peer([] { benchmark::DoNotOptimize(FillModel()); });
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_FillLateBound)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both ways must end with the same totals, or the comparison means nothing.
void CheckSameTotals() {
  const auto a = FillLateBound();
  const auto b = FillModel();
  const auto same = [](const auto& x, const auto& y) {
    return x->Total == y->Total && x->Vat == y->Vat && x->TotalWithVatExcluded == y->TotalWithVatExcluded;
  };
  if (!same(a->TotalsInc, b->TotalsInc) || !same(a->TotalsDec, b->TotalsDec)) {
    std::fprintf(stderr, "the two ways disagree on the totals\n");
    std::exit(1);
  }
}

void PrintPeakMemory() {
  double lateBound = 0;
  double model = 0;
  {
    bench::PeakMemory peak;
    const auto table = FillLateBound();
    lateBound = peak.RiseMiB();
  }
  {
    bench::PeakMemory peak;
    const auto table = FillModel();
    model = peak.RiseMiB();
  }
  std::printf("peak memory rise, one fill: late-bound %.1f MiB, model %.1f MiB\n", lateBound, model);
}

}  // namespace

int main(int argc, char** argv) {
  CheckSameTotals();
  PrintPeakMemory();
  return bench::RunSideBySide(argc, argv, "late-bound / model setters, 2000 rows", "BM_FillLateBound/manual_time");
}
