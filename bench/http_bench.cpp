// One GET with a 10 MiB reply from a loopback server: through libhttp's
// HttpClient (WinHTTP layer on libcurl, body into a MemoryStream) against the
// same request through plain libcurl into a reserved buffer. The "ratio"
// counter of the HttpClient run is its time over plain libcurl's.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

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

double plain_seconds = 0;

// The fair peer: one easy handle for every iteration, the body written into
// a buffer reserved once, so that the run measures the transfer and nothing
// the peer could have avoided.
void BM_PlainLibcurl(benchmark::State& state) {
  const std::string url = "http://127.0.0.1:" + std::to_string(Server().port()) + "/big";
  struct Sink {
    std::vector<char> bytes;
    std::size_t size = 0;
  } sink;
  sink.bytes.resize(kBodySize);
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (n > sink.bytes.size() - sink.size) return std::size_t{0};  // more than announced: fail the transfer
    std::memcpy(sink.bytes.data() + sink.size, data, n);
    sink.size += n;
    return n;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    sink.size = 0;
    const CURLcode result = curl_easy_perform(curl);
    benchmark::DoNotOptimize(sink.bytes.data());
    if (result != CURLE_OK || sink.size != kBodySize) state.SkipWithError("short body");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  curl_easy_cleanup(curl);
  plain_seconds = seconds / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}

void BM_HttpClient(benchmark::State& state) {
  libhttp::HttpClient client;
  client.set_base_address("http://127.0.0.1:" + std::to_string(Server().port()));
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    libhttp::HttpRequest request(libhttp::HttpMethod::Get, libhttp::Uri::parse("/big", false));
    libhttp::HttpResponse response;
    client.send(response, request);
    if (!response.body || response.body->size() != kBodySize) state.SkipWithError("short body");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
  if (plain_seconds > 0) state.counters["ratio"] = seconds / static_cast<double>(state.iterations()) / plain_seconds;
}

BENCHMARK(BM_PlainLibcurl)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_HttpClient)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
