#pragma once

// The console reporter of every benchmark program, keeping each benchmark's
// time per iteration so that the program can print ratios of two of them:
//
//   bench::RatioReporter reporter;
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//   reporter.PrintRatio("ours / peer", "BM_Ours", "BM_Peer");

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  enum class Clock { Real, Cpu };
  explicit RatioReporter(Clock clock = Clock::Real) : clock_(clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      times_[run.benchmark_name()] = clock_ == Clock::Real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // "ratio <label>: R (A vs B)" in the benchmarks' own time unit; nothing when
  // either did not run.
  void PrintRatio(const char* label, const std::string& ours, const std::string& peer) const {
    const auto a = times_.find(ours);
    const auto b = times_.find(peer);
    if (a == times_.end() || b == times_.end() || b->second <= 0) return;
    std::printf("ratio %s: %.2f (%.4g vs %.4g)\n", label, a->second / b->second, a->second, b->second);
  }

 private:
  Clock clock_;
  std::map<std::string, double> times_;
};

}  // namespace bench
