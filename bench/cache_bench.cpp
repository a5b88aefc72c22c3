// Lookups in a shared append-only cache against the plain alternative, a
// std::unordered_map under a std::shared_mutex, with 1, 8 and 32 threads
// reading at once. Both hand back a copy of the stored shared pointer, as
// every caller of the cache does.

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/ratio_reporter.h"
#include "foundation/core/utils/cache/cache.h"

namespace {

constexpr int kKeys = 1000;

// Built once, on the first call: 1,000 distinct keys, key i being "2BM-" followed by 1000000 + i *
// 7919, so i = 2 gives "2BM-1015838".
const std::vector<std::string>& Keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> made;
    for (int i = 0; i < kKeys; ++i) made.push_back("2BM-" + std::to_string(1000000 + i * 7919));
    return made;
  }();
  return keys;
}

using Ours = core::utils::cache::ThreadSafeCache<core::utils::cache::Cache<std::string, std::shared_ptr<int>>>;

// The plain alternative: readers take the lock shared, so they do not block one another. A lookup
// returns a copy of the stored pointer, or nullptr when the key is absent.
struct Peer {
  std::unordered_map<std::string, std::shared_ptr<int>> map;
  // Mutable so that the const Find can still lock it.
  mutable std::shared_mutex lock;

  std::shared_ptr<int> Find(const std::string& key) const {
    std::shared_lock guard(lock);
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
  }
};

// Allocated once and never deleted, so it stays alive through every benchmark thread and through
// exit. Each key i is stored with the value i, just as in the peer.
Ours& OursFilled() {
  static Ours* const cache = [] {
    auto* made = new Ours;
    for (int i = 0; i < kKeys; ++i) made->GetOrAdd(Keys()[i], std::make_shared<int>(i));
    return made;
  }();
  return *cache;
}

Peer& PeerFilled() {
  static Peer* const peer = [] {
    auto* made = new Peer;
    for (int i = 0; i < kKeys; ++i) made->map.emplace(Keys()[i], std::make_shared<int>(i));
    return made;
  }();
  return *peer;
}

void BM_CacheFind(benchmark::State& state) {
  auto& cache = OursFilled();
  const auto& keys = Keys();
  // Each thread starts 131 keys further on, so that threads do not read the same key in step;
  // thread 8, for instance, starts at 1048, which is key 48.
  std::size_t i = static_cast<std::size_t>(state.thread_index()) * 131;
  for (auto _ : state) {
    auto value = core::utils::cache::FindPtr(cache, keys[i++ % kKeys]);
    benchmark::DoNotOptimize(value);
  }
}

void BM_SharedMutexMapFind(benchmark::State& state) {
  auto& peer = PeerFilled();
  const auto& keys = Keys();
  std::size_t i = static_cast<std::size_t>(state.thread_index()) * 131;
  for (auto _ : state) {
    auto value = peer.Find(keys[i++ % kKeys]);
    benchmark::DoNotOptimize(value);
  }
}

BENCHMARK(BM_CacheFind)->Threads(1)->Threads(8)->Threads(32)->UseRealTime();
BENCHMARK(BM_SharedMutexMapFind)->Threads(1)->Threads(8)->Threads(32)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Filling both here keeps the one-time setup out of the first timed run of each benchmark.
  OursFilled();
  PeerFilled();
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // These names follow the library's run names, such as "BM_CacheFind/real_time/threads:8". Each
  // printed ratio is the cache's time over the map's for one thread count.
  for (const char* threads : {"1", "8", "32"}) {
    const std::string suffix = std::string("/real_time/threads:") + threads;
    const std::string label = std::string("cache lookup / unordered_map under shared_mutex, ") + threads + " threads";
    reporter.PrintRatio(label.c_str(), "BM_CacheFind" + suffix, "BM_SharedMutexMapFind" + suffix);
  }
  benchmark::Shutdown();
  return 0;
}
