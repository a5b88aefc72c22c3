// One GET with a 10 MiB reply from a loopback server: through libhttp's
// HttpClient (WinHTTP layer on libcurl, body into a MemoryStream) against the
// same request through plain libcurl into a reserved buffer. The "ratio"
// counter of the HttpClient run is its time over plain libcurl's, both timed
// in the same iterations.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <string>

#include "bench/loopback_server.h"
#include "foundation/libhttp/http_client.h"

namespace {

constexpr std::size_t kBodySize = 10 << 20;

bench::LoopbackServer& Server() {
  static bench::LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodySize) +
                                      "\r\nConnection: close\r\n\r\n" + std::string(kBodySize, 'z'));
  return server;
}

// The fair peer: one easy handle for every request, and each body written
// into a buffer reserved for its whole length. The buffer is new for every
// response, as the client's body stream is: a peer that reused one buffer
// would skip the page faults of fresh memory that any client handing out
// its bodies pays.
class PlainLibcurl {
 public:
  PlainLibcurl() : url_(Server().url() + "/big"), curl_(curl_easy_init()) {
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
      static_cast<std::string*>(user)->append(data, size * count);  // within the reserved length: no reallocation
      return size * count;
    });
  }
  ~PlainLibcurl() { curl_easy_cleanup(curl_); }

  // The body's size, 0 on failure.
  std::size_t Get() {
    std::string body;
    body.reserve(kBodySize);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(curl_);
    benchmark::DoNotOptimize(body.data());
    return result == CURLE_OK ? body.size() : 0;
  }

 private:
  std::string url_;
  CURL* curl_;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_PlainLibcurl(benchmark::State& state) {
  PlainLibcurl peer;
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
  PlainLibcurl peer;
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
