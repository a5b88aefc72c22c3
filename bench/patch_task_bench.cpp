// A patch task's Send, late-bound, of 50 patches of 50 messages to a server
// that answers each after 50 ms, against the ideal of one such delay: the
// patches are posted in parallel, so the send should take about one delay.
// Prints the ratio (goal: at most 1.5) and the rise of the resident set.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <thread>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/box_context_fixture.h"
#include "bench/document_type_fixture.h"
#include "bench/peak_memory.h"
#include "bench/ratio_reporter.h"
#include "core/api/document/document.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/document_type/document_type.h"
#include "objects/document/document_collection.h"
#include "objects/tasks/patch_task.h"
#include "platform/atl/atlbase.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace {

// The same box id serves the box context and every document's box, so the documents belong to the
// box that the task sends from.
constexpr char kBoxId[] = "cccccccc-cccc-cccc-cccc-cccccccccccc";
constexpr int kMessages = 50;
constexpr auto kDelay = std::chrono::milliseconds(50);

// Builds the UTD's flat type info from a freshly described type; each call makes its own
// FlatDocumentTypeData, and the at() lookups throw if FillOneTitleType did not make the "СЧФДОП"
// function or its "utd970" version.
core::zendra::document::description::FlatDocumentTypeInfo TypeInfo() {
  namespace description = core::zendra::document::description;
  Zendra::Api::Proto::Documents::Types::DocumentTypeDescriptionV2 type;
  bench::FillOneTitleType(type, "UniversalTransferDocument", "УПД", "СЧФДОП", "utd970");
  auto [name, made] = description::MakeDocumentType(type);
  auto data = std::make_shared<description::FlatDocumentTypeData>();
  data->Id = {name, "СЧФДОП", "utd970"};
  data->Type = made;
  data->Function = made->Functions.at("СЧФДОП");
  data->Version = data->Function->Versions.at("utd970");
  return description::FlatDocumentTypeInfo(data);
}

// One inbound document of each message.
std::list<std::shared_ptr<core::zendra::document::Document>> Documents() {
  std::list<std::shared_ptr<core::zendra::document::Document>> documents;
  auto box = bench::BenchBox(kBoxId);
  for (int n = 0; n < kMessages; ++n) {
    char messageId[37];
    // "%08d" gives each document a distinct 36-character id in the 37-byte buffer, terminator
    // included: n = 7 gives "00000007-1111-1111-1111-111111111111".
    std::snprintf(messageId, sizeof messageId, "%08d-1111-1111-1111-111111111111", n);
    Zendra::Api::Proto::Documents::Document record;
    record.set_messageid(messageId);
    record.set_entityid("00000001-eeee-eeee-eeee-eeeeeeeeeeee");
    record.set_typenamedid("UniversalTransferDocument");
    record.set_documentdirection(Zendra::Api::Proto::Documents::Inbound);
    core::zendra::document::DocumentAdapter adapter(record);
    documents.push_back(std::make_shared<core::zendra::document::Document>(
        std::move(adapter), TypeInfo(), box, box, box, nullptr, nullptr));
  }
  return documents;
}

// Resolves a member name to its dispatch id for late binding; the result code is not read, so the
// caller gets whatever id GetIDsOfNames left, DISPID_UNKNOWN by default.
DISPID IdOf(IDispatch* object, const char16_t* member) {
  LPOLESTR name = const_cast<LPOLESTR>(member);
  DISPID id = DISPID_UNKNOWN;
  object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
  return id;
}

void BM_PatchTaskSend(benchmark::State& state) {
  bench::DelayingServer server(bench::OkReply(""), kDelay, 2 * kMessages, 2 * kMessages);
  const auto context = bench::MakeBoxContext(server.url(), bench::BenchBox(kBoxId));
  ATL::CComPtr<IDispatch> documents(MakeDocumentCollection(Documents(), context).p);
  ATL::CComPtr<IPatchTask> task = CPatchTask::Create(context);
  // Both ids are looked up once, before the loop, so the timed part holds only Invoke.
  const DISPID add = IdOf(task, u"AddToPatch");
  const DISPID send = IdOf(task, u"Send");
  // Taken after the server, context, collection and task exist, so the rise covers only the
  // iterations.
  const bench::PeakMemory peak;
  for (auto _ : state) {
    // AddToPatch is redone every iteration with the clock stopped, so each timed span is one Send
    // of a filled patch.
    state.PauseTiming();
    // Arguments go last to first.
    ATL::CComVariant arguments[2] = {ATL::CComVariant(u"Approve"), ATL::CComVariant(documents)};
    // Two positional and no named arguments: with the reversed order, the call is
    // AddToPatch(documents, "Approve").
    DISPPARAMS addParams{arguments, nullptr, 2, 0};
    ATL::CComVariant items;
    if (task->Invoke(add, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &addParams, &items, nullptr, nullptr) !=
        S_OK)
      return state.SkipWithError("AddToPatch failed");
    state.ResumeTiming();
    // Send takes no arguments; its result lands in results and is not inspected beyond the return
    // code.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ATL::CComVariant results;
    if (task->Invoke(send, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &results, nullptr, nullptr) != S_OK)
      return state.SkipWithError("Send failed");
  }
  // Read once, after all 20 iterations, as the highest resident set reached against the baseline.
  state.counters["peak_MiB"] = peak.RiseMiB();
}
// Real time is needed because Send mostly waits on the server's 50 ms replies, which CPU time
// would not show; the fixed count gives the name "BM_PatchTaskSend/iterations:20/real_time" that
// main looks up.
BENCHMARK(BM_PatchTaskSend)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_OneDelay(benchmark::State& state) {
  // The ideal: one bare 50 ms delay per iteration, with the same timing options so its name
  // matches main's second lookup.
  for (auto _ : state) std::this_thread::sleep_for(kDelay);
}
BENCHMARK(BM_OneDelay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  // The two names must match the reporter's run names exactly, suffixes included, or no ratio is
  // printed.
  return bench::RunWithRatio(argc, argv, "patch task Send of 50 messages / one 50 ms delay",
                             "BM_PatchTaskSend/iterations:20/real_time", "BM_OneDelay/iterations:20/real_time");
}
