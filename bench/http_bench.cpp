// One GET with a 10 MiB reply from a loopback server: through libhttp's
// HttpClient (WinHTTP layer on libcurl, body into a MemoryStream) against the
// same request through plain libcurl into a reserved buffer. The "ratio"
// counter of the HttpClient run is its time over plain libcurl's, both timed
// in the same iterations.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/loopback_server.h"
#include "bench/plain_libcurl.h"
#include "foundation/libhttp/http_client.h"

namespace {

constexpr std::size_t kBodySize = 10 << 20;

bench::LoopbackServer& Server() {
  static bench::LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodySize) +
                                      "\r\nConnection: close\r\n\r\n" + std::string(kBodySize, 'z'));
  return server;
}

using bench::PlainLibcurl;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_PlainLibcurl(benchmark::State& state) {
  PlainLibcurl peer(Server().url() + "/big", kBodySize);
  for (auto _ : state)
    if (peer.Get() != kBodySize) state.SkipWithError("short body");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}

// Each iteration times one request of the client and, untimed by the
// library, one of the peer, so that the ratio compares runs made under the
// same load of a shared machine.
void BM_HttpClient(benchmark::State& state) {
  libhttp::HttpClient client;
  client.set_base_address(Server().url());
  PlainLibcurl peer(Server().url() + "/big", kBodySize);
  double seconds = 0, plain_seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    libhttp::HttpRequest request(libhttp::HttpMethod::Get, libhttp::Uri::parse("/big", false));
    libhttp::HttpResponse response;
    client.send(response, request);
    if (!response.body || response.body->size() != kBodySize) state.SkipWithError("short body");
    const double took = Seconds(start);
    seconds += took;
    state.SetIterationTime(took);
    start = std::chrono::steady_clock::now();
    if (peer.Get() != kBodySize) state.SkipWithError("short body");
    plain_seconds += Seconds(start);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
  state.counters["ratio"] = seconds / plain_seconds;
}

BENCHMARK(BM_PlainLibcurl)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_HttpClient)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
