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
// Work that runs on the calling thread alone can be timed on that thread's
// CPU clock (Clock::ThreadCpu), which a loaded machine disturbs far less
// than the wall clock.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class SideBySide {
 public:
  enum class Clock { Wall, ThreadCpu };

  explicit SideBySide(benchmark::State& state, Clock clock = Clock::Wall) : state_(state), clock_(clock) {}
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
  double Time(Work&& work) const {
    if (clock_ == Clock::ThreadCpu) {
      const double start = ThreadCpuSeconds();
      work();
      return ThreadCpuSeconds() - start;
    }
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  static double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
  }

  benchmark::State& state_;
  Clock clock_;
  double ours_ = 0, peer_ = 0;
};

// Batches of a cheap operation, for work too short to time one call at a
// time: each iteration runs a batch of ours and a batch of the peer's (which
// goes first alternates, so neither always finds the caches the other left).
// The benchmark's time is one batch of ours; "ours_ns" and "peer_ns" are per
// operation and "ratio" ours over the peer's over the whole run.
//
//   bench::TimeBatches(state, [&] { ours(); }, [&] { peer(); });

// Operations per timed batch: long enough that reading the clock is lost in
// it, short enough that load on the machine hits both sides alike.
inline constexpr int kSideBySideBatch = 64;

template <class Ours, class Peer>
void TimeBatches(benchmark::State& state, Ours&& ours, Peer&& peer, int batch = kSideBySideBatch) {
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

// The console reporter that keeps the "ratio" counter of every run, the
// repetitions' median included.
class SideBySideReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto ratio = run.counters.find("ratio");
      if (ratio == run.counters.end()) continue;
      // Kept under the full name and the function's name alone, either of
      // which PrintRatio may be given.
      if (run.run_type == Run::RT_Iteration) {
        ratios_[run.benchmark_name()] = ratio->second.value;
        ratios_[run.run_name.function_name] = ratio->second.value;
      } else if (run.aggregate_name == "median") {
        medians_[run.run_name.str()] = ratio->second.value;
        medians_[run.run_name.function_name] = ratio->second.value;
      }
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

// Paired calls that each report success, for work that can fail (a transfer):
// our call and the peer's in turn in every iteration; the "ratio" counter is
// the median of the per-iteration ratios, "ratio_total" our total over the
// peer's. A failed call skips the benchmark with an error.
//
//   bench::TimePaired(state, "download", [&] { return Ours(); }, [&] { return Peer(); });
//   ...
//   bench::PrintPaired("ours / peer, download", "download");

struct SideBySideResult {
  double median_ratio = 0;
  double total_ratio = 0;
  double ours_ms = 0;  // median per call
  double peer_ms = 0;
};

inline std::map<std::string, SideBySideResult>& SideBySideResults() {
  static std::map<std::string, SideBySideResult> results;
  return results;
}

template <typename Ours, typename Peer>
void TimePaired(benchmark::State& state, const std::string& name, Ours&& ours, Peer&& peer) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ours_times, peer_times, ratios;
  for (auto _ : state) {
    auto start = Clock::now();
    const bool ours_ok = ours();
    const double ours_took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(ours_took);
    start = Clock::now();
    const bool peer_ok = peer();
    const double peer_took = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ours_ok || !peer_ok) {
      state.SkipWithError(ours_ok ? "the peer failed" : "our call failed");
      return;
    }
    ours_times.push_back(ours_took);
    peer_times.push_back(peer_took);
    ratios.push_back(ours_took / peer_took);
  }
  if (ratios.empty()) return;
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  };
  SideBySideResult result;
  result.median_ratio = median(ratios);
  double ours_sum = 0, peer_sum = 0;
  for (double t : ours_times) ours_sum += t;
  for (double t : peer_times) peer_sum += t;
  result.total_ratio = ours_sum / peer_sum;
  result.ours_ms = median(ours_times) * 1e3;
  result.peer_ms = median(peer_times) * 1e3;
  state.counters["ratio"] = result.median_ratio;
  state.counters["ratio_total"] = result.total_ratio;
  state.counters["peer_ms"] = result.peer_ms;
  // With repetitions the last one stands; each is printed by the console reporter.
  SideBySideResults()[name] = result;
}

// "ratio <label>: R (ours A ms vs peer B ms, medians; total T)"; nothing when
// the benchmark did not run.
inline void PrintPaired(const char* label, const std::string& name) {
  const auto found = SideBySideResults().find(name);
  if (found == SideBySideResults().end()) return;
  const SideBySideResult& r = found->second;
  std::printf("ratio %s: %.2f (ours %.3g ms vs peer %.3g ms, medians; total %.2f)\n", label, r.median_ratio, r.ours_ms,
              r.peer_ms, r.total_ratio);
}

}  // namespace bench
