// One document search that returns a list of 200 documents from a loopback
// server: through the API client's call convention (Api::GetDocuments, then
// ParseReply from the reply's body stream) against a fair plain peer, one
// reused libcurl handle with the same headers writing into a buffer reserved
// for the body, then DocumentList::ParseFromArray. The "ratio" counter of the
// API run is its time over the peer's, both timed in the same iterations.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/loopback_server.h"
#include "bench/search_result_fixture.h"
#include "core/api/api.h"
#include "core/api/get_documents_filter.h"
#include "core/api/reply.h"
#include "core/api/unauthorized_context.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace {

using Zendra::Api::Proto::Documents::DocumentList;

constexpr int kDocuments = 200;
constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";

std::string DocumentListBody() {
  DocumentList list;
  list.set_totalcount(kDocuments);
  for (int i = 0; i < kDocuments; ++i) bench::AddSearchResult(list, i);
  if (!list.IsInitialized()) std::abort();
  return list.SerializeAsString();
}

std::size_t BodySize() {
  static const std::size_t size = DocumentListBody().size();
  return size;
}

bench::LoopbackServer& Server() {
  static bench::LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Type: application/x-protobuf\r\nContent-Length: " +
                                      std::to_string(BodySize()) + "\r\nConnection: close\r\n\r\n" +
                                      DocumentListBody());
  return server;
}

std::string BaseUrl() { return Server().url(); }

constexpr char kAuthorization[] = "ZendraAuth znauth_api_client_id=bench-client,znauth_token=bench-token";

// The fair peer: one easy handle for every call, the request the API sends
// (same target and headers), and each body written into a buffer reserved
// for its whole length and new per call, as the client's body stream is;
// then the same message parsed from that buffer.
class PlainLibcurl {
 public:
  PlainLibcurl()
      : url_(BaseUrl() + "/V3/GetDocuments?boxId=" + kBox + "&filterCategory=&sortDirection=Descending"),
        curl_(curl_easy_init()) {
    headers_ = curl_slist_append(headers_, "Content-Length: 0");
    headers_ = curl_slist_append(headers_,
                                 ("User-Agent: " + core::utils::http_transport::MakeUserAgent("")).c_str());
    headers_ = curl_slist_append(headers_, (std::string("Authorization: ") + kAuthorization).c_str());
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
      static_cast<std::string*>(user)->append(data, size * count);  // within the reserved length
      return size * count;
    });
  }
  ~PlainLibcurl() {
    curl_easy_cleanup(curl_);
    curl_slist_free_all(headers_);
  }

  // The documents parsed, 0 on failure.
  int Get() {
    std::string body;
    body.reserve(BodySize());
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(curl_) != CURLE_OK) return 0;
    DocumentList list;
    if (!list.ParseFromArray(body.data(), static_cast<int>(body.size()))) return 0;
    benchmark::DoNotOptimize(list);
    return list.documents_size();
  }

 private:
  std::string url_;
  CURL* curl_;
  curl_slist* headers_ = nullptr;
};

core::zendra::api::Api MakeApi() {
  auto settings = std::make_shared<core::utils::http_transport::HttpSettings>();
  settings->SetProxyAccessType(1);  // no proxy, as the peer
  auto client = core::zendra::api::CreateHttpClient(settings, BaseUrl(), "bench-client");
  client->AppendToDefaultHeader("Authorization", ",znauth_token=bench-token");
  return core::zendra::api::Api(client);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_PlainLibcurlParse(benchmark::State& state) {
  PlainLibcurl peer;
  for (auto _ : state)
    if (peer.Get() != kDocuments) state.SkipWithError("short list");
}

// Each iteration times one call of the API and, untimed by the library, one
// of the peer, so that the ratio compares runs made under the same load.
void BM_ApiGetDocuments(benchmark::State& state) {
  const auto api = MakeApi();
  core::zendra::api::GetDocumentsFilter filter;
  filter.BoxId = core::zendra::id::BoxId(std::string_view(kBox));
  PlainLibcurl peer;
  double seconds = 0, plain_seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const DocumentList list = core::zendra::api::ParseReply<DocumentList>(api.GetDocuments(filter));
    if (list.documents_size() != kDocuments) state.SkipWithError("short list");
    const double took = Seconds(start);
    seconds += took;
    state.SetIterationTime(took);
    start = std::chrono::steady_clock::now();
    if (peer.Get() != kDocuments) state.SkipWithError("short list");
    plain_seconds += Seconds(start);
  }
  state.counters["ratio"] = seconds / plain_seconds;
}

BENCHMARK(BM_PlainLibcurlParse)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_ApiGetDocuments)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
