#pragma once

// Our code and its peer timed in the same iterations, so that the ratio
// compares runs under the same load:
//
//   void BM_Ours(benchmark::State& state) {
//     bench::SideBySide timing(state);
//     for (auto _ : state) {
//       timing.Ours([&] { ... });
//       timing.Peer([&] { ... });
//     }
//   }
//   BENCHMARK(BM_Ours)->UseManualTime();
//   ... return bench::RunSideBySide(argc, argv, "ours / peer", "BM_Ours/manual_time");
//
// The benchmark's own time is ours alone (manual time); its "ratio" counter
// is our total over the peer's, and "peer_ms" the peer's time per iteration.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class SideBySide {
 public:
  explicit SideBySide(benchmark::State& state) : state_(state) {}
  SideBySide(const SideBySide&) = delete;
  SideBySide& operator=(const SideBySide&) = delete;

  ~SideBySide() {
    if (peer_ > 0) state_.counters["ratio"] = ours_ / peer_;
    if (state_.iterations() > 0)
      state_.counters["peer_ms"] = 1e3 * peer_ / static_cast<double>(state_.iterations());
  }

  template <class Work>
  void Ours(Work&& work) {
    const double took = Time(std::forward<Work>(work));
    ours_ += took;
    state_.SetIterationTime(took);
  }

  template <class Work>
  void Peer(Work&& work) {
    peer_ += Time(std::forward<Work>(work));
  }

 private:
  template <class Work>
  static double Time(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  benchmark::State& state_;
  double ours_ = 0, peer_ = 0;
};

// The console reporter that keeps the "ratio" counter of every run, the
// repetitions' median included.
class SideBySideReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto ratio = run.counters.find("ratio");
      if (ratio == run.counters.end()) continue;
      if (run.run_type == Run::RT_Iteration)
        ratios_[run.benchmark_name()] = ratio->second.value;
      else if (run.aggregate_name == "median")
        medians_[run.run_name.str()] = ratio->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // "ratio <label>: R": the median over repetitions when there were any,
  // else the last run's; nothing when the benchmark did not run.
  void PrintRatio(const char* label, const std::string& name) const {
    if (const auto median = medians_.find(name); median != medians_.end())
      std::printf("ratio %s: %.2f (median, same iterations)\n", label, median->second);
    else if (const auto last = ratios_.find(name); last != ratios_.end())
      std::printf("ratio %s: %.2f (same iterations)\n", label, last->second);
  }

 private:
  std::map<std::string, double> ratios_, medians_;
};

// Runs the benchmarks and prints the ratio of the named one.
inline int RunSideBySide(int argc, char** argv, const char* label, const std::string& name) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio(label, name);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
