// A search of 10,000 documents in pages of 100 from a loopback server that
// answers each page by its afterIndexKey: through the box context
// (BoxContext::GetDocuments: the call convention, the paging and the merge)
// against a plain peer, one reused libcurl handle that asks for the same
// pages, parses each with DocumentList::ParseFromArray and moves its
// documents into one list. Both are timed in the same iterations; the
// "ratio" counter is the box context's time over the peer's, and
// "maxrss_MiB" the process's peak resident size after the run.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "bench/box_context_fixture.h"
#include "bench/loopback_server.h"
#include "bench/ratio_reporter.h"
#include "bench/search_result_fixture.h"
#include "core/api/api.h"
#include "core/api/box_context.h"
#include "core/api/get_documents_filter.h"
#include "core/api/unauthorized_context.h"
#include "core/domain/box/box.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace {

using Zendra::Api::Proto::Documents::DocumentList;

constexpr int kDocuments = 10000;
constexpr int kPage = 100;
constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";

std::string PageBody(int from, int count) {
  DocumentList list;
  list.set_totalcount(kDocuments);
  for (int i = from; i < from + count; ++i) bench::AddSearchResult(list, i);
  if (!list.IsInitialized()) std::abort();
  return list.SerializeAsString();
}

// Answers each connection's request with the page its afterIndexKey names
// (the first page without one), then closes the connection.
class PagedServer {
 public:
  PagedServer() {
    pages_[""] = bench::OkReply(PageBody(0, kPage));
    for (int from = kPage; from <= kDocuments; from += kPage)
      pages_[bench::SearchResultKey(from - 1)] = bench::OkReply(PageBody(from, from < kDocuments ? kPage : 0));
    missing_ = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  }

  std::string url() const { return server_.url(); }
  std::size_t largest_reply() const {
    std::size_t largest = 0;
    for (const auto& [key, reply] : pages_) largest = std::max(largest, reply.size());
    return largest;
  }

 private:
  const std::string& Find(const std::string& head) const {
    const auto line = head.substr(0, head.find(' ', head.find(' ') + 1));
    const auto at = line.find("afterIndexKey=");
    const auto page = pages_.find(at == std::string::npos ? std::string() : line.substr(at + 14));
    return page == pages_.end() ? missing_ : page->second;
  }

  std::map<std::string, std::string> pages_;
  std::string missing_;
  // Last: it answers from the pages above until it is gone.
  bench::LoopbackServer server_{[this](const std::string& head) -> const std::string& { return Find(head); }, 64};
};

PagedServer& Server() {
  static PagedServer server;
  return server;
}

constexpr char kAuthorization[] = "ZendraAuth znauth_api_client_id=bench-client,znauth_token=bench-token";

// The plain peer: the same requests with the same headers on one easy
// handle, each page parsed from its buffer and its documents moved into the
// accumulated list, following the last document's key.
class PlainLibcurl {
 public:
  PlainLibcurl() : base_(Server().url() + "/V3/GetDocuments?boxId=" + kBox + "&filterCategory=&sortDirection=Descending"), curl_(curl_easy_init()) {
    headers_ = curl_slist_append(headers_, "Content-Length: 0");
    headers_ = curl_slist_append(headers_,
                                 ("User-Agent: " + core::utils::http_transport::MakeUserAgent("")).c_str());
    headers_ = curl_slist_append(headers_, (std::string("Authorization: ") + kAuthorization).c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
      static_cast<std::string*>(user)->append(data, size * count);
      return size * count;
    });
  }
  ~PlainLibcurl() {
    curl_easy_cleanup(curl_);
    curl_slist_free_all(headers_);
  }

  // The documents gathered, 0 on failure.
  int Search() {
    DocumentList result;
    std::string after;
    for (;;) {
      const std::string url = after.empty() ? base_ : base_ + "&afterIndexKey=" + after;
      std::string body;
      body.reserve(reserve_);  // as the client's body stream takes the Content-Length
      curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
      if (curl_easy_perform(curl_) != CURLE_OK) return 0;
      DocumentList page;
      if (!page.ParseFromArray(body.data(), static_cast<int>(body.size()))) return 0;
      const int count = page.documents_size();
      if (count == 0) break;
      after = page.documents(count - 1).indexkey();
      auto* documents = result.mutable_documents();
      documents->Reserve(documents->size() + count);
      for (auto& document : *page.mutable_documents()) *documents->Add() = std::move(document);
      if (count >= page.totalcount()) break;
    }
    benchmark::DoNotOptimize(result);
    return result.documents_size();
  }

 private:
  std::string base_;
  std::size_t reserve_ = Server().largest_reply();
  CURL* curl_;
  curl_slist* headers_ = nullptr;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_PlainLibcurlSearch(benchmark::State& state) {
  PlainLibcurl peer;
  for (auto _ : state)
    if (peer.Search() != kDocuments) state.SkipWithError("short list");
  state.counters["maxrss_MiB"] = PeakMiB();
}

// Each iteration times one search through the box context and, untimed by
// the library, one of the peer, so that the ratio compares runs under the
// same load.
void BM_BoxContextSearch(benchmark::State& state) {
  const auto context = bench::MakeBoxContext(Server().url(), bench::BenchBox(kBox));
  PlainLibcurl peer;
  double seconds = 0, plain_seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      const DocumentList list = context->GetDocuments(core::zendra::api::GetDocumentsFilter(), 0);
      if (list.documents_size() != kDocuments) state.SkipWithError("short list");
    }
    const double took = Seconds(start);
    seconds += took;
    state.SetIterationTime(took);
    start = std::chrono::steady_clock::now();
    if (peer.Search() != kDocuments) state.SkipWithError("short list");
    plain_seconds += Seconds(start);
  }
  state.counters["ratio"] = seconds / plain_seconds;
  state.counters["maxrss_MiB"] = PeakMiB();
}

BENCHMARK(BM_PlainLibcurlSearch)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BoxContextSearch)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatio(argc, argv, "box context search / libcurl + ParseFromArray",
                             "BM_BoxContextSearch/iterations:10/manual_time", "BM_PlainLibcurlSearch/iterations:10");
}
