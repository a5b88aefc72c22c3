#pragma once

// Our code and its peer timed in the same iterations, one call of each in
// turn, so that the ratio compares runs made under the same load of a shared
// machine and the same state of its caches:
//
//   void BM_Ours(benchmark::State& state) {
//     bench::SideBySide(state, "download", [&] { return Ours(); }, [&] { return Peer(); });
//   }
//   BENCHMARK(BM_Ours)->UseManualTime()->Iterations(20);
//   ...
//   bench::PrintSideBySide("ours / peer, download", "download");
//
// The benchmark's own time is ours (manual time); its "ratio" counter is the
// median of the per-iteration ratios, "ratio_total" the sum of our times over
// the sum of the peer's. Each call returns false on failure, which skips the
// benchmark with an error.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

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
void SideBySide(benchmark::State& state, const std::string& name, Ours&& ours, Peer&& peer) {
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
inline void PrintSideBySide(const char* label, const std::string& name) {
  const auto found = SideBySideResults().find(name);
  if (found == SideBySideResults().end()) return;
  const SideBySideResult& r = found->second;
  std::printf("ratio %s: %.2f (ours %.3g ms vs peer %.3g ms, medians; total %.2f)\n", label, r.median_ratio, r.ours_ms,
              r.peer_ms, r.total_ratio);
}

}  // namespace bench
