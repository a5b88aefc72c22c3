// A search of 10,000 documents in pages of 100 from a loopback server that
// answers each page by its afterIndexKey: through the search task, called
// late-bound by a DISPID asked once (GetDocuments: the paging, the core
// documents, one document object each and their collection, released after
// the call), against the core search on the same box context and server
// (GetDocuments::Search: the paging and the core documents). Both are timed
// in the same iterations, after one warm-up search that fills the box
// context's caches; the "ratio" counter is the task's time over the core
// search's (goal: at most 1.3), "maxrss_MiB" the process's peak resident
// size after the run, and "getbox_per_search" the GetBox requests that one
// search sent.
//
// The documents carry no direction, so each names the searching box as
// both its sender and its recipient. The service answers GetBox with the
// box asked for: the warm-up caches the searching box, and a search sends
// no GetBox. In the second case the searching box is one the service does
// not know: a miss is not remembered, so every document asks for it twice,
// each time a round trip, which shows what a miss costs.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/box_context_fixture.h"
#include "bench/document_type_fixture.h"
#include "bench/loopback_server.h"
#include "bench/search_result_fixture.h"
#include "bench/side_by_side.h"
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
constexpr char kUnknownBox[] = "22222222-3333-4444-5555-666666666666";
constexpr char kCounteragentBox[] = "99999999-8888-7777-6666-555555555555";

// The page, every document with the one counteragent.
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

std::string BoxBody(const char* boxId, const char* orgId, const char* inn, const char* name,
                    const char* participantId) {
  Zendra::Api::Proto::Box box;
  box.set_boxid(boxId);
  box.set_extratext2("");
  box.set_extratext6("");
  auto* organization = box.mutable_organization();
  organization->set_orgid(orgId);
  organization->set_inn(inn);
  organization->set_shortname(name);
  organization->set_counteragentscope(Zendra::Api::Proto::AllOrganizations);
  organization->set_fnsparticipantid(participantId);
  organization->set_isroaming(false);
  return box.SerializeAsString();
}

// Answers the pages by their afterIndexKey (the first without one), the type
// catalogue, and GetBox with the box asked for: the searching box (as
// bench::BenchBox describes it) and the counteragent's; any other box is
// not found. Counts the GetBox requests.
class Service {
 public:
  Service() {
    pages_[""] = bench::OkReply(PageBody(0, kPage));
    for (int from = kPage; from <= kDocuments; from += kPage)
      pages_[bench::SearchResultKey(from - 1)] = bench::OkReply(PageBody(from, from < kDocuments ? kPage : 0));
    catalogue_ = bench::OkReply(Catalogue());
    boxes_[kBox] =
        bench::OkReply(BoxBody(kBox, "aaaaaaaa-0000-0000-0000-000000000000", "7700000001", "Org", "2BM-AAA"));
    boxes_[kCounteragentBox] = bench::OkReply(
        BoxBody(kCounteragentBox, "99999999-0000-0000-0000-000000000000", "7700000002", "Counteragent", "2BM-BBB"));
    missing_ = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  }

  std::string url() const { return server_.url(); }
  long GetBoxRequests() const { return getBoxRequests_; }

 private:
  const std::string& Find(const std::string& head) {
    static constexpr std::string_view kGetBox = "GET /GetBox?boxId=";
    const auto line = head.substr(0, head.find(' ', head.find(' ') + 1));
    if (line.rfind("GET /V2/GetDocumentTypes", 0) == 0) return catalogue_;
    if (line.rfind(kGetBox, 0) == 0) {
      ++getBoxRequests_;
      const auto box = boxes_.find(line.substr(kGetBox.size()));
      return box == boxes_.end() ? missing_ : box->second;
    }
    if (line.rfind("GET /V3/GetDocuments?", 0) != 0) return missing_;
    const auto at = line.find("afterIndexKey=");
    const auto page = pages_.find(at == std::string::npos ? std::string() : line.substr(at + 14));
    return page == pages_.end() ? missing_ : page->second;
  }

  std::map<std::string, std::string> pages_, boxes_;
  std::string catalogue_, missing_;
  std::atomic<long> getBoxRequests_{0};
  // Last: it answers from the replies above until it is gone.
  bench::LoopbackServer server_{[this](const std::string& head) -> const std::string& { return Find(head); }, 64};
};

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

// The search both ways, the searching box being `box`.
void SearchSideBySide(benchmark::State& state, const char* box) {
  Service service;
  const auto context = bench::MakeBoxContext(service.url(), bench::BenchBox(box));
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

  const long getBoxBefore = service.GetBoxRequests();
  {
    bench::SideBySide timing(state);
    for (auto _ : state) {
      bool complete = false;
      timing.Ours([&] { complete = SearchLateBound(task, getDocuments, count) == kDocuments; });
      timing.Peer([&] {
        const auto documents = core.Search(core::zendra::api::GetDocumentsFilter(), 0, false, false);
        complete = complete && documents.size() == static_cast<std::size_t>(kDocuments);
      });
      if (!complete) {
        state.SkipWithError("short list");
        break;
      }
    }
  }
  if (state.iterations() > 0)
    state.counters["getbox_per_search"] =
        static_cast<double>(service.GetBoxRequests() - getBoxBefore) / (2.0 * static_cast<double>(state.iterations()));
  state.counters["maxrss_MiB"] = PeakMiB();
}

void BM_SearchTask(benchmark::State& state) { SearchSideBySide(state, kBox); }
void BM_SearchTaskMissingBox(benchmark::State& state) { SearchSideBySide(state, kUnknownBox); }

BENCHMARK(BM_SearchTask)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
// 20,000 round trips a search: a few iterations show it.
BENCHMARK(BM_SearchTaskMissingBox)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("search task / core search", "BM_SearchTask");
  reporter.PrintRatio("search task / core search, a missing box asked twice a document", "BM_SearchTaskMissingBox");
  benchmark::Shutdown();
  return 0;
}
