// A 10 MiB download to a file and a 10 MiB upload from a file, through the
// host's HTTP transport (the objects a host script uses) against the same
// transfers done the plain way with libcurl: the body streamed between the
// socket and the file through one easy handle. Both sides talk to the same
// loopback server, which drains each request's body, answers and closes the
// connection. The host transport's benchmarks time the plain transfer in the
// same iterations (bench/side_by_side.h) and report its "ratio"; each
// benchmark reports "peak_MiB", how far the process's resident peak rose
// above where it stood when the benchmark began.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/loopback_server.h"
#include "bench/peak_memory.h"
#include "bench/ratio_reporter.h"
#include "bench/side_by_side.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "objects/http/http_transport.h"
#include "platform/atl/atlbase.h"

namespace {

// 10 << 20 is 10,485,760 bytes, one MiB being 1 << 20.
constexpr std::size_t kBodySize = 10 << 20;

// Reads a request's head and its Content-Length body, then answers a GET
// with the 10 MiB body and anything else with an empty 200.
class ExchangeServer {
 public:
  // The whole reply, head plus 10 MiB of 'z', is built once and kept resident; main creates the
  // server before any benchmark starts, so this buffer falls outside every peak rise.
  ExchangeServer()
      : download_("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodySize) +
                  "\r\nConnection: close\r\n\r\n" + std::string(kBodySize, 'z')) {
    listener_ = bench::ListenOnLoopback(16, port_);
    // The serving thread starts only after the listener exists, so Serve always accepts on an open
    // socket.
    thread_ = std::thread([this] { Serve(); });
  }
  // stop_ is set before the listener is shut down and closed, so the accept that then fails sends
  // the loop back to a test that ends it, and join can return.
  ~ExchangeServer() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::size_t last_upload() const { return last_upload_; }

 private:
  // The head is lowercased in a copy so the header is found in any letter case; digits are read
  // from the original just past the 17 characters of "\r\ncontent-length:". A head with no such
  // header, such as a GET's, gives 0.
  static std::size_t ContentLength(const std::string& head) {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::strtoull(head.c_str() + at + 17, nullptr, 10);
  }

  // Serves one connection at a time: it reads up to the blank line, drains the body without
  // keeping it, answers and closes, so a request is fully received before its reply is sent.
  void Serve() {
    static const std::string empty = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    std::string buffer(1 << 16, '\0');
    while (!stop_) {
      const int client = accept(listener_, nullptr, nullptr);
      // A failed accept, including the one caused by the destructor closing the listener, loops
      // back to the stop_ test.
      if (client < 0) continue;
      std::string head;
      std::size_t end = std::string::npos;
      while ((end = head.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = recv(client, buffer.data(), buffer.size(), 0);
        // A peer that closes before the head ends leaves end at npos, and the body is then counted
        // as 0.
        if (n <= 0) break;
        head.append(buffer.data(), static_cast<std::size_t>(n));
      }
      // The head buffer may already hold body bytes: with 200 bytes read and the blank line found
      // at 150, the 4-byte separator ends at 154, leaving 46 bytes of body.
      std::size_t body = end == std::string::npos ? 0 : head.size() - end - 4;
      const std::size_t expected = ContentLength(head);
      while (body < expected) {
        const ssize_t n = recv(client, buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        body += static_cast<std::size_t>(n);
      }
      // Stored before the reply goes out, so a client that has its response already sees this
      // request's count.
      last_upload_ = body;
      // rfind from position 0 is a prefix test: only a request line starting with "GET " gets the
      // 10 MiB body.
      const std::string& reply = head.rfind("GET ", 0) == 0 ? download_ : empty;
      for (std::size_t sent = 0; sent < reply.size();) {
        // MSG_NOSIGNAL turns a write to a peer that has hung up into an error return instead of a
        // SIGPIPE.
        const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      close(client);
    }
  }

  std::string download_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  // Atomic because the serving thread writes it while the benchmark thread reads it.
  std::atomic<std::size_t> last_upload_{0};
  std::thread thread_;
};

ExchangeServer& Server() {
  static ExchangeServer server;
  return server;
}

// mkdtemp replaces the XXXXXX with a unique name and creates the directory; the 10 MiB upload file
// is written once, and the temporary stream is flushed and closed at the end of that statement.
const std::filesystem::path& Directory() {
  static const std::filesystem::path directory = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "host-http-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::ofstream(std::filesystem::path(pattern) / "upload.bin", std::ios::binary) << std::string(kBodySize, 'u');
    return std::filesystem::path(pattern);
  }();
  return directory;
}

std::string UploadPath() { return (Directory() / "upload.bin").string(); }
std::string DownloadPath() { return (Directory() / "download.bin").string(); }

// Kept by benchmark name so that main can compare two benchmarks' peaks after the whole run.
std::map<std::string, double>& Peaks() {
  static std::map<std::string, double> peaks;
  return peaks;
}

void Finish(benchmark::State& state, const bench::PeakMemory& peak, const char* name) {
  // Bytes processed let the library report throughput: 20 iterations give 20 × 10,485,760 =
  // 209,715,200 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
  state.counters["peak_MiB"] = peak.RiseMiB();
  Peaks()[name] = peak.RiseMiB();
}

// Each byte is copied into one char16_t, which leaves ASCII text such as these paths and addresses
// unchanged.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A transport over default settings with no proxy, as a connection makes it.
ATL::CComPtr<IHttpTransport> MakeTransport() {
  auto settings = std::make_shared<core::utils::http_transport::HttpSettings>();
  settings->SetProxyAccessType(1);
  return CHttpTransport::Wrap(settings);
}

// A request the host fills: the address, the method and one content.
ATL::CComPtr<IHttpRequest> MakeRequest(IHttpTransport* transport, const char16_t* method, const std::string& path,
                                       bool asResponse) {
  ATL::CComPtr<IHttpContentFactory> factory;
  transport->CreateContentFactory(&factory);
  ATL::CComPtr<IHttpContent> content;
  ATL::CComBSTR file(Wide(path).c_str()), codePage(u"");
  // One file content serves both directions: the body sent from the file, or the file the response
  // is written to, as asResponse chooses.
  factory->CreateFileContent(file, codePage, &content);
  ATL::CComPtr<IHttpRequest> request;
  transport->CreateRequest(&request);
  request->put_Uri(ATL::CComBSTR(Wide(Server().url() + "/file").c_str()));
  request->put_Method(ATL::CComBSTR(method));
  ATL::CComVariant value(static_cast<IDispatch*>(content.p));
  if (asResponse) {
    request->put_ResponseContent(value);
  } else {
    request->put_RequestContent(value);
  }
  return request;
}

// The response is read only when Send succeeded, and any status but 200 counts as a failure.
bool SendThrough(IHttpTransport* transport, IHttpRequest* request) {
  ATL::CComPtr<IHttpResponse> response;
  INT status = 0;
  return SUCCEEDED(transport->Send(request, &response)) && SUCCEEDED(response->get_StatusCode(&status)) &&
         status == 200;
}

// The plain way: one easy handle, the body written to the file as it comes.
class PlainLibcurl {
 public:
  PlainLibcurl() : curl_(curl_easy_init()), url_(Server().url() + "/file") {
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    headers_ = curl_slist_append(nullptr, "Expect:");  // as the transport: no 100-continue round trip
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
  }
  ~PlainLibcurl() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
  }

  // Options stay on the handle between transfers, so each method sets every option the other one
  // changes: here UPLOAD is cleared, GET restored and the default file writer put back.
  bool Download(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    // setvbuf has to come before any I/O on the stream.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);  // the transport writes its files in 64 KiB pieces too
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, static_cast<curl_write_callback>(nullptr));  // fwrite
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, file);
    const bool ok = curl_easy_perform(curl_) == CURLE_OK;
    // Closing flushes the buffered tail, so the callers' file_size checks see the whole body.
    std::fclose(file);
    return ok;
  }

  bool Upload(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    // With no read callback set, libcurl reads the FILE* given as READDATA with fread.
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl_, CURLOPT_READDATA, file);  // read with fread
    // The known size makes libcurl send a Content-Length; the server drains the body only up to
    // that header, so without it last_upload would not reach 10 MiB.
    curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(kBodySize));
    // The empty reply is discarded here, so the FILE* that an earlier Download left in WRITEDATA,
    // already closed, is never written.
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION,
                     static_cast<curl_write_callback>([](char*, size_t size, size_t count, void*) { return size * count; }));
    const bool ok = curl_easy_perform(curl_) == CURLE_OK;
    std::fclose(file);
    return ok;
  }

 private:
  CURL* curl_;
  std::string url_;
  curl_slist* headers_ = nullptr;
};

void BM_CurlDownload(benchmark::State& state) {
  PlainLibcurl peer;
  bench::PeakMemory peak;
  for (auto _ : state) {
    if (!peer.Download(DownloadPath()) || std::filesystem::file_size(DownloadPath()) != kBodySize)
      state.SkipWithError("download failed");
  }
  Finish(state, peak, "CurlDownload");
}

void BM_HostDownload(benchmark::State& state) {
  ATL::CComPtr<IHttpTransport> transport = MakeTransport();
  // The request is built once and sent again on each iteration, rewriting the same download file.
  ATL::CComPtr<IHttpRequest> request = MakeRequest(transport, u"GET", DownloadPath(), true);
  PlainLibcurl peer;
  // The peer writes its own file, so each side's size check reads only what that side just wrote.
  const std::string peerPath = (Directory() / "peer-download.bin").string();
  bench::PeakMemory peak;
  bench::TimePaired(
      state, "download",
      [&] { return SendThrough(transport, request) && std::filesystem::file_size(DownloadPath()) == kBodySize; },
      [&] { return peer.Download(peerPath) && std::filesystem::file_size(peerPath) == kBodySize; });
  Finish(state, peak, "HostDownload");
}

void BM_HostUpload(benchmark::State& state) {
  ATL::CComPtr<IHttpTransport> transport = MakeTransport();
  ATL::CComPtr<IHttpRequest> request = MakeRequest(transport, u"PUT", UploadPath(), false);
  PlainLibcurl peer;
  bench::PeakMemory peak;
  // The server records the body count before it replies, so checking last_upload right after each
  // side's transfer reads that transfer's own upload.
  bench::TimePaired(
      state, "upload", [&] { return SendThrough(transport, request) && Server().last_upload() == kBodySize; },
      [&] { return peer.Upload(UploadPath()) && Server().last_upload() == kBodySize; });
  Finish(state, peak, "HostUpload");
}

void BM_CurlUpload(benchmark::State& state) {
  PlainLibcurl peer;
  bench::PeakMemory peak;
  for (auto _ : state) {
    if (!peer.Upload(UploadPath()) || Server().last_upload() != kBodySize) state.SkipWithError("upload failed");
  }
  Finish(state, peak, "CurlUpload");
}

// A fixed 20 iterations per benchmark; the host ones take their times from TimePaired, hence
// manual time.
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_HostDownload)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_CurlUpload)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_HostUpload)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

void PrintPeakRatio(const char* label, const char* ours, const char* peer) {
  const auto a = Peaks().find(ours), b = Peaks().find(peer);
  // Prints nothing when either benchmark did not run, as when a filter leaves it out.
  if (a == Peaks().end() || b == Peaks().end()) return;
  std::printf("peak memory %s: %.1f MiB vs %.1f MiB\n", label, a->second, b->second);
}

}  // namespace

int main(int argc, char** argv) {
  // Global libcurl setup comes before any easy handle is created and is undone only after all of
  // them are gone.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  // The server's reply and the upload file exist before any peak is taken.
  Server();
  Directory();
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bench::PrintPaired("host transport / plain libcurl, 10 MiB download to a file, same iterations", "download");
  bench::PrintPaired("host transport / plain libcurl, 10 MiB upload from a file, same iterations", "upload");
  PrintPeakRatio("download, host transport vs plain libcurl", "HostDownload", "CurlDownload");
  PrintPeakRatio("upload, host transport vs plain libcurl", "HostUpload", "CurlUpload");
  // The error_code form keeps a failed removal from throwing before shutdown.
  std::error_code ignored;
  std::filesystem::remove_all(Directory(), ignored);
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
