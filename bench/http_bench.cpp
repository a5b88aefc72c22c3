// One GET with a 10 MiB reply from a loopback server: through libhttp's
// HttpClient (WinHTTP layer on libcurl, body into a MemoryStream) against the
// same request through plain libcurl into a reserved buffer. The "ratio"
// counter of the HttpClient run is its time over plain libcurl's, both timed
// in the same iterations.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "foundation/libhttp/http_client.h"

namespace {

constexpr std::size_t kBodySize = 10 << 20;

// Answers every connection with one 10 MiB reply and closes it.
class LoopbackServer {
 public:
  LoopbackServer() : body_(kBodySize, 'z') {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t size = sizeof(address);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    listen(listener_, 16);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  void Serve() {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodySize) + "\r\nConnection: close\r\n\r\n";
    while (!stop_) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      send(client, head.data(), head.size(), MSG_NOSIGNAL);
      for (std::size_t sent = 0; sent < body_.size();) {
        const ssize_t n = send(client, body_.data() + sent, body_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      close(client);
    }
  }

  std::string body_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

LoopbackServer& Server() {
  static LoopbackServer server;
  return server;
}

// The fair peer: one easy handle for every request, and each body written
// into a buffer reserved for its whole length. The buffer is new for every
// response, as the client's body stream is: a peer that reused one buffer
// would skip the page faults of fresh memory that any client handing out
// its bodies pays.
class PlainLibcurl {
 public:
  PlainLibcurl() : url_("http://127.0.0.1:" + std::to_string(Server().port()) + "/big"), curl_(curl_easy_init()) {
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
  client.set_base_address("http://127.0.0.1:" + std::to_string(Server().port()));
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
