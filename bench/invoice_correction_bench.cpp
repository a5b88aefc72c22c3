// An invoice correction filled through the model's setters as a host fills
// it: every line gets three amounts before and three after, and each set
// publishes, so the line recomputes its difference and the title brings
// that total up to date. The peer fills the same lines unsubscribed, then
// computes each line's differences and the totals once, in a plain loop.
// Both end with the same totals; from 500 to 8,000 lines, with how much the
// fill's time grows each time the lines double (2 when it grows linearly).
// The work runs on one thread, so the ratios are of the thread's CPU time,
// which a busy machine disturbs less; both sides run in the same iterations.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/side_by_side.h"
#include "core/content/old/invoice_correction.h"
#include "foundation/core/utils/string/conversions.h"

namespace {

using core::zendra::content::old::InvoiceCorrection;
using core::zendra::content::old::part::ItemFields;

// The six texts of line i: a price cut on some lines, a rise on others.
struct LineTexts {
  std::string before[3];
  std::string after[3];
};

const std::vector<LineTexts>& Texts(std::size_t lines) {
  static std::vector<LineTexts> texts;
  while (texts.size() < lines) {
    const std::size_t i = texts.size();
    const double base = 100.0 + static_cast<double>(i % 97);
    const double factor = i % 3 == 0 ? 1.1 : 0.9;
    const auto text = [](double value) { return core::utils::string::DoubleToString(value, 6, true); };
    texts.push_back({{text(base), text(base * 0.2), text(base * 1.2)},
                     {text(base * factor), text(base * factor * 0.2), text(base * factor * 1.2)}});
  }
  return texts;
}

void Fill(ItemFields& fields, const std::string (&amounts)[3]) {
  fields.SetTotalWithVatExcluded(amounts[0]);
  fields.SetVat(amounts[1]);
  fields.SetTotal(amounts[2]);
}

std::shared_ptr<InvoiceCorrection> FillPublishing(std::size_t lines) {
  const auto& texts = Texts(lines);
  auto correction = InvoiceCorrection::Create();
  for (std::size_t i = 0; i < lines; ++i) {
    const auto item = correction->AddItem();
    Fill(*item->OriginalValues, texts[i].before);
    Fill(*item->CorrectedValues, texts[i].after);
  }
  return correction;
}

std::shared_ptr<InvoiceCorrection> SumOnce(std::size_t lines) {
  const auto& texts = Texts(lines);
  auto correction = InvoiceCorrection::Create();
  correction->SetManualInitialization(true);
  static const std::string fields[] = {"subtotalWithVatExcluded", "vat", "subtotal"};
  for (std::size_t i = 0; i < lines; ++i) {
    const auto item = correction->AddItem();
    Fill(*item->OriginalValues, texts[i].before);
    Fill(*item->CorrectedValues, texts[i].after);
    for (const auto& field : fields) item->OnItemChanged(field);
  }
  correction->SetManualInitialization(false);
  for (const auto& field : fields) correction->OnItemChanged(field);
  return correction;
}

// Each iteration fills the correction both ways, ours first, so that the
// ratio compares runs under the same load.
void BM_FillPublishing(benchmark::State& state) {
  const auto lines = static_cast<std::size_t>(state.range(0));
  bench::SideBySide timing(state, bench::SideBySide::Clock::ThreadCpu);
  for (auto _ : state) {
    timing.Ours([&] { benchmark::DoNotOptimize(FillPublishing(lines)); });
    timing.Peer([&] { benchmark::DoNotOptimize(SumOnce(lines)); });
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines));
}

// The growth per doubling: the fill of twice the lines against the fill of
// the lines, in the same iterations.
void BM_FillDoubled(benchmark::State& state) {
  const auto lines = static_cast<std::size_t>(state.range(0));
  bench::SideBySide timing(state, bench::SideBySide::Clock::ThreadCpu);
  for (auto _ : state) {
    timing.Ours([&] { benchmark::DoNotOptimize(FillPublishing(2 * lines)); });
    timing.Peer([&] { benchmark::DoNotOptimize(FillPublishing(lines)); });
  }
}

const int kLines[] = {500, 1000, 2000, 4000, 5000, 8000};
const int kDoubled[] = {1000, 2000, 4000};

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (int lines : kLines) benchmark->Arg(lines);
}

void Doubled(benchmark::internal::Benchmark* benchmark) {
  for (int lines : kDoubled) benchmark->Arg(lines);
}

BENCHMARK(BM_FillPublishing)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillDoubled)->Apply(Doubled)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both ways must end with the same totals, or the comparison means nothing.
void CheckSameTotals() {
  const auto a = FillPublishing(500);
  const auto b = SumOnce(500);
  const auto same = [](const auto& x, const auto& y) {
    return x->Total == y->Total && x->Vat == y->Vat && x->TotalWithVatExcluded == y->TotalWithVatExcluded;
  };
  if (!same(a->GetTotalsInc(), b->GetTotalsInc()) || !same(a->GetTotalsDec(), b->GetTotalsDec())) {
    std::fprintf(stderr, "the two ways disagree on the totals\n");
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Every iteration frees a whole correction; without this glibc hands the
  // pages back and faults them in again on the next one, which at 5,000
  // lines costs the peer more than its own work.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 64 << 20);
  CheckSameTotals();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int lines : kLines) {
    const std::string size = std::to_string(lines);
    reporter.PrintRatio(("publishing / sum once, " + size + " lines").c_str(),
                        "BM_FillPublishing/" + size + "/manual_time");
  }
  for (int lines : kDoubled) {
    const std::string size = std::to_string(lines);
    reporter.PrintRatio(("publishing, " + std::to_string(2 * lines) + " / " + size + " lines").c_str(),
                        "BM_FillDoubled/" + size + "/manual_time");
  }
  benchmark::Shutdown();
  return 0;
}
