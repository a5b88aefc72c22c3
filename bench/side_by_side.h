#pragma once

// Two operations timed in the same iterations, so that their ratio compares
// runs made under the same load of a shared machine: each iteration runs a
// batch of ours and a batch of the peer's (which goes first alternates, so
// neither always finds the caches the other left), each batch timed on its
// own. The benchmark's time is that of one batch of ours; its counters give
// ours and the peer's per operation ("ours_ns", "peer_ns") and "ratio", ours
// over the peer's over the whole run.
//
//   void BM_Ours(benchmark::State& state) {
//     bench::SideBySide(state, [&] { ours(); }, [&] { peer(); });
//   }
//   BENCHMARK(BM_Ours)->UseManualTime();
//   ...
//   bench::SideBySideReporter reporter;
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//   reporter.PrintRatio("ours / peer", "BM_Ours");
//
// With --benchmark_repetitions the printed ratio is the median of the
// repetitions' ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Operations per timed batch: long enough that reading the clock is lost in
// it, short enough that load on the machine hits both sides alike.
inline constexpr int kSideBySideBatch = 64;

template <class Ours, class Peer>
void SideBySide(benchmark::State& state, Ours&& ours, Peer&& peer, int batch = kSideBySideBatch) {
  using Clock = std::chrono::steady_clock;
  // Not inlined, so that a profile shows each side's batches as a function
  // of their own (under callgrind, their instruction counts).
  auto timed = [batch](auto& operation) __attribute__((noinline)) {
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i) operation();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  double oursSeconds = 0, peerSeconds = 0;
  bool peerFirst = false;
  for (auto _ : state) {
    double peerTook = 0;
    if (peerFirst) peerTook = timed(peer);
    const double took = timed(ours);
    if (!peerFirst) peerTook = timed(peer);
    peerFirst = !peerFirst;
    oursSeconds += took;
    peerSeconds += peerTook;
    state.SetIterationTime(took);
  }
  const double operations = static_cast<double>(state.iterations()) * batch;
  if (operations == 0 || peerSeconds <= 0) return;
  state.counters["ours_ns"] = oursSeconds * 1e9 / operations;
  state.counters["peer_ns"] = peerSeconds * 1e9 / operations;
  state.counters["ratio"] = oursSeconds / peerSeconds;
}

// The console reporter that keeps each side-by-side benchmark's ratio.
class SideBySideReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto ratio = run.counters.find("ratio");
      if (ratio == run.counters.end()) continue;
      if (run.run_type == Run::RT_Iteration) {
        ratios_[run.run_name.function_name].push_back(ratio->second.value);
      } else if (run.aggregate_name == "median") {
        // Reported alone when only aggregates are asked for.
        medians_[run.run_name.function_name] = ratio->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // "ratio <label>: R (median of N runs)"; nothing when it did not run.
  void PrintRatio(const char* label, const std::string& benchmark) const {
    const auto found = ratios_.find(benchmark);
    if (found == ratios_.end() || found->second.empty()) {
      const auto median = medians_.find(benchmark);
      if (median != medians_.end()) std::printf("ratio %s: %.2f (median of the runs, side by side)\n", label, median->second);
      return;
    }
    std::vector<double> values = found->second;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    std::printf("ratio %s: %.2f (median of %zu run%s, side by side)\n", label, median, n, n == 1 ? "" : "s");
  }

 private:
  std::map<std::string, std::vector<double>> ratios_;
  std::map<std::string, double> medians_;
};

}  // namespace bench
