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
#include "core/api/api.h"
#include "core/api/get_documents_filter.h"
#include "core/api/reply.h"
#include "core/api/unauthorized_context.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace {

using Zendra::Api::Proto::Documents::DocumentList;

constexpr int kDocuments = 200;
constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";

// A page of the search as the service gives it: every required field set and
// the optional ones a search result usually carries.
std::string DocumentListBody() {
  DocumentList list;
  list.set_totalcount(kDocuments);
  for (int i = 0; i < kDocuments; ++i) {
    auto* d = list.add_documents();
    const std::string n = std::to_string(1000 + i);
    d->set_indexkey("index-key-" + n);
    d->set_messageid("6f1b7a3e-0c2d-4e5f-9a8b-7c6d5e4f" + n);
    d->set_entityid("0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b" + n);
    d->set_extranumber4(638448480000000000 + i);
    d->set_counteragentboxid("99999999-8888-7777-6666-55555555" + n);
    d->set_filename("Счёт-фактура № " + n + ".xml");
    d->set_departmentid("00000000-0000-0000-0000-000000000000");
    d->set_timestampticks(638448480000000000 + i * 10000);
    d->set_packetid("a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4" + n);
    auto* custom = d->add_customdata();
    custom->set_key("1CDocumentId");
    custom->set_value("doc-" + n);
    d->set_typenamedid("UniversalTransferDocument");
    d->set_documentfunction("СЧФДОП");
    d->set_workflowid(1);
    d->set_title("УПД");
    d->set_version("utd820_05_01_02_hyphen");
    auto* receipt = d->mutable_recipientreceiptmetadata();
    receipt->set_receiptstatus(receipt->receiptstatus());
    auto* confirmation = d->mutable_confirmationmetadata();
    confirmation->set_receiptstatus(confirmation->receiptstatus());
    confirmation->set_datetimeticks(638448480000000000);
    d->set_recipientresponsestatus(d->recipientresponsestatus());
    auto* amendment = d->mutable_amendmentrequestmetadata();
    amendment->set_amendmentflags(0);
    amendment->set_receiptstatus(amendment->receiptstatus());
    d->set_lockmode(d->lockmode());
    auto* sender = d->mutable_senderreceiptmetadata();
    sender->set_receiptstatus(sender->receiptstatus());
    auto* status = d->mutable_docflowstatus()->mutable_primarystatus();
    status->set_severity("Info");
    status->set_text("Подписан контрагентом");
  }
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
