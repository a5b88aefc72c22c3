// A search of 10,000 documents in pages of 100 from a loopback server that
// answers each page by its afterIndexKey: through the search task, called
// late-bound by a DISPID asked once (GetDocuments: the paging, the core
// documents, one document object each and their collection, released after
// the call), against the core search on the same box context and server
// (GetDocuments::Search: the paging and the core documents). Both are timed
// in the same iterations, after one warm-up search that fills the box
// context's caches; the "ratio" counter is the task's time over the core
// search's (goal: at most 1.3), and "maxrss_MiB" the process's peak resident
// size after the run.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/box_context_fixture.h"
#include "bench/document_type_fixture.h"
#include "bench/loopback_server.h"
#include "bench/ratio_reporter.h"
#include "bench/search_result_fixture.h"
#include "core/api/box_context.h"
#include "core/api/get_documents.h"
#include "core/api/get_documents_filter.h"
#include "objects/tasks/search_document_task.h"
#include "platform/atl/atlbase.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace {

using Zendra::Api::Proto::Documents::DocumentList;

constexpr int kDocuments = 10000;
constexpr int kPage = 100;
constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";
constexpr char kCounteragentBox[] = "99999999-8888-7777-6666-555555555555";

// The page, every document from the one counteragent, so that the box
// lookups are one cached box for both sides.
std::string PageBody(int from, int count) {
  DocumentList list;
  list.set_totalcount(kDocuments);
  for (int i = from; i < from + count; ++i) bench::AddSearchResult(list, i);
  for (auto& document : *list.mutable_documents()) document.set_counteragentboxid(kCounteragentBox);
  if (!list.IsInitialized()) std::abort();
  return list.SerializeAsString();
}

std::string Catalogue() {
  Zendra::Api::Proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
  bench::FillOneTitleType(*catalogue.add_documenttypes(), "UniversalTransferDocument", "УПД", "СЧФДОП",
                          "utd820_05_01_02_hyphen");
  return catalogue.SerializeAsString();
}

std::string CounteragentBox() {
  Zendra::Api::Proto::Box box;
  box.set_boxid(kCounteragentBox);
  box.set_extratext2("");
  box.set_extratext6("");
  auto* organization = box.mutable_organization();
  organization->set_orgid("99999999-0000-0000-0000-000000000000");
  organization->set_inn("7700000002");
  organization->set_shortname("Counteragent");
  organization->set_counteragentscope(Zendra::Api::Proto::AllOrganizations);
  organization->set_fnsparticipantid("2BM-BBB");
  organization->set_isroaming(false);
  return box.SerializeAsString();
}

// Answers the pages by their afterIndexKey (the first without one), the type
// catalogue and the counteragent's box.
class Service {
 public:
  Service() {
    pages_[""] = bench::OkReply(PageBody(0, kPage));
    for (int from = kPage; from <= kDocuments; from += kPage)
      pages_[bench::SearchResultKey(from - 1)] = bench::OkReply(PageBody(from, from < kDocuments ? kPage : 0));
    catalogue_ = bench::OkReply(Catalogue());
    box_ = bench::OkReply(CounteragentBox());
    missing_ = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  }

  std::string url() const { return server_.url(); }

 private:
  const std::string& Find(const std::string& head) const {
    const auto line = head.substr(0, head.find(' ', head.find(' ') + 1));
    if (line.rfind("GET /V2/GetDocumentTypes", 0) == 0) return catalogue_;
    if (line.rfind("GET /GetBox?", 0) == 0) return box_;
    if (line.rfind("GET /V3/GetDocuments?", 0) != 0) return missing_;
    const auto at = line.find("afterIndexKey=");
    const auto page = pages_.find(at == std::string::npos ? std::string() : line.substr(at + 14));
    return page == pages_.end() ? missing_ : page->second;
  }

  std::map<std::string, std::string> pages_;
  std::string catalogue_, box_, missing_;
  // Last: it answers from the replies above until it is gone.
  bench::LoopbackServer server_{[this](const std::string& head) -> const std::string& { return Find(head); }, 64};
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The documents of one late-bound GetDocuments, the collection released
// after it was counted; 0 on failure.
LONG SearchLateBound(IDispatch* task, DISPID getDocuments, DISPID count) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  ATL::CComVariant found;
  if (task->Invoke(getDocuments, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &found, nullptr, nullptr) !=
          S_OK ||
      found.vt != VT_DISPATCH)
    return 0;
  ATL::CComVariant size;
  if (found.pdispVal->Invoke(count, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &size, nullptr,
                             nullptr) != S_OK)
    return 0;
  return size.lVal;
}

void BM_SearchTask(benchmark::State& state) {
  Service service;
  const auto context = bench::MakeBoxContext(service.url(), bench::BenchBox(kBox));
  ATL::CComPtr<ISearchDocumentTask> task = CSearchDocumentTask::Create(context);
  const core::zendra::api::GetDocuments core(context);
  LPOLESTR name = const_cast<LPOLESTR>(u"GetDocuments");
  DISPID getDocuments = DISPID_UNKNOWN;
  if (task->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &getDocuments) != S_OK)
    return state.SkipWithError("GetIDsOfNames failed");
  // The collection's Count, by its id in the type library.
  DISPID count = DISPID_UNKNOWN;
  {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ATL::CComVariant found;
    task->Invoke(getDocuments, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &found, nullptr, nullptr);
    LPOLESTR countName = const_cast<LPOLESTR>(u"Count");
    if (found.vt != VT_DISPATCH ||
        found.pdispVal->GetIDsOfNames(IID_NULL, &countName, 1, LOCALE_USER_DEFAULT, &count) != S_OK)
      return state.SkipWithError("warm-up search failed");
  }

  double seconds = 0, coreSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (SearchLateBound(task, getDocuments, count) != kDocuments) state.SkipWithError("short list");
    const double took = Seconds(start);
    seconds += took;
    state.SetIterationTime(took);
    start = std::chrono::steady_clock::now();
    {
      const auto documents = core.Search(core::zendra::api::GetDocumentsFilter(), 0, false, false);
      if (documents.size() != static_cast<std::size_t>(kDocuments)) state.SkipWithError("short list");
    }
    coreSeconds += Seconds(start);
  }
  state.counters["ratio"] = seconds / coreSeconds;
  state.counters["maxrss_MiB"] = PeakMiB();
}

BENCHMARK(BM_SearchTask)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
