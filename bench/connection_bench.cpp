// 200 small requests of one session (a GET with a 1 KiB reply each) through
// the session's HTTP client against the same requests through one reused
// libcurl easy handle, both served by the tests' loopback service, which
// keeps connections alive. The "ratio" counter of the client's run is its
// time over the peer's, both timed in the same iterations; "connections"
// is how many connections the client's 200 requests opened, on average.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/plain_libcurl.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "support/test_service.h"

namespace {

constexpr int kRequests = 200;
constexpr std::size_t kBodySize = 1 << 10;

test_support::TestService& Service() {
  static test_support::TestService* service = [] {
    auto* s = new test_support::TestService();  // lives until exit: its threads serve both sides
    s->Script("GET", "/small", test_support::Reply::With(200, std::string(kBodySize, 's')));
    return s;
  }();
  return *service;
}

using bench::PlainLibcurl;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Each iteration is one session: it times the client's 200 requests and,
// untimed by the library, the peer's 200 on a new easy handle, so that the
// ratio compares runs made under the same load of a shared machine.
void BM_SessionSmallRequests(benchmark::State& state) {
  auto settings = std::make_shared<core::utils::http_transport::HttpSettings>();
  settings->SetProxyAccessType(1);  // no proxy, as the peer
  double seconds = 0, plain_seconds = 0;
  std::size_t connections = 0;
  for (auto _ : state) {
    const std::size_t before = Service().connections();
    auto start = std::chrono::steady_clock::now();
    {
      auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(settings);
      client->SetBaseUrl(Service().url());
      for (int i = 0; i < kRequests; ++i) {
        libhttp::HttpRequest request(libhttp::HttpMethod::Get, libhttp::Uri::parse("/small", false));
        const libhttp::HttpResponse response = client->Send(request);
        if (!response.body || response.body->size() != kBodySize) state.SkipWithError("short body");
      }
    }
    const double took = Seconds(start);
    seconds += took;
    state.SetIterationTime(took);
    connections += Service().connections() - before;
    start = std::chrono::steady_clock::now();
    {
      PlainLibcurl peer(Service().url() + "/small", kBodySize);
      for (int i = 0; i < kRequests; ++i)
        if (peer.Get() != kBodySize) state.SkipWithError("short body");
    }
    plain_seconds += Seconds(start);
  }
  state.counters["ratio"] = seconds / plain_seconds;
  state.counters["connections"] = static_cast<double>(connections) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_SessionSmallRequests)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
