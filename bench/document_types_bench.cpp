// The first Box.GetDocumentTypes of a box over a catalogue of about 80,000
// objects (150 types of 2 functions of 4 versions of 2 titles of 30 metadata
// items each): the catalogue fetched from a loopback server, parsed, and
// built into the tree of views, then released; against the same GET over
// plain libcurl (a new connection each time, as the server closes every
// one) followed by the parse of the bytes received and a walk of their core
// records, in the same iterations. The fetch alone is compared the same way,
// our HTTP client against plain libcurl. Prints the ratios; the parse
// benchmark and ours report the rise of their peak resident memory
// (peak_MiB).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/box_context_fixture.h"
#include "bench/loopback_server.h"
#include "bench/peak_memory.h"
#include "bench/plain_libcurl.h"
#include "bench/side_by_side.h"
#include "core/domain/document_type/document_type.h"
#include "objects/session/box.h"
#include "platform/atl/atlbase.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace {

namespace types = Zendra::Api::Proto::Documents::Types;
namespace description = core::zendra::document::description;

constexpr char kBoxId[] = "cccccccc-cccc-cccc-cccc-cccccccccccc";
constexpr int kTypes = 150, kFunctions = 2, kVersions = 4, kTitles = 2, kItems = 30;

// The prefix followed by the number.
std::string Numbered(const char* prefix, int number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

std::string Catalogue() {
  types::GetDocumentTypesResponseV2 catalogue;
  for (int t = 0; t < kTypes; ++t) {
    auto* type = catalogue.add_documenttypes();
    type->set_name(Numbered("DocumentType", t));
    type->set_title(Numbered("Тип документа ", t));
    type->set_requiresfnsregistration(t % 2 == 0);
    type->add_supporteddocflows(0);
    type->add_supporteddocflows(1);
    for (int f = 0; f < kFunctions; ++f) {
      auto* function = type->add_functions();
      function->set_name(Numbered("Function", f));
      for (int v = 0; v < kVersions; ++v) {
        auto* version = function->add_versions();
        version->set_version(Numbered("v", v));
        version->set_supportscontentpatching(false);
        version->set_supportsencrypting(v == 0);
        version->set_isactual(v == kVersions - 1);
        version->set_supportspredefinedrecipienttitle(false);
        version->set_supportscorrectionrequest(false);
        auto* workflow = version->add_workflows();
        workflow->set_id(v);
        workflow->set_isdefault(true);
        for (int i = 0; i < kTitles; ++i) {
          auto* title = version->add_titles();
          title->set_titleindex(i);
          title->set_isformal(true);
          title->set_xsdurl("https://schemas.example/" + type->name() + Numbered("/", i) + ".xsd");
          title->mutable_signerinfo()->set_signertype(1);
          title->mutable_signerinfo()->set_extendeddocumenttitletype(i);
          for (int m = 0; m < kItems; ++m) {
            auto* item = title->add_metadataitems();
            item->set_id(Numbered("MetadataItem", m));
            item->set_type(m % 5);
            item->set_isrequired(m % 3 == 0);
            item->set_source(m % 2);
          }
        }
      }
    }
  }
  return catalogue.SerializeAsString();
}

const std::string& Body() {
  static const std::string body = Catalogue();
  return body;
}

bench::LoopbackServer& Server() {
  static bench::LoopbackServer server(bench::OkReply(Body()));
  return server;
}

// What the views read, read from the records: names, flags and codes.
std::size_t Walk(const description::DocumentTypeRecord& type) {
  std::size_t sum = type.GetName().size() + type.GetTitle().size() + type.GetSupportedDocflows().size() +
                    type.RequiresFnsRegistration();
  for (const auto& function : type.GetFunctions()) {
    sum += function.GetName().size();
    for (const auto& version : function.GetVersions()) {
      sum += version.GetVersion().size() + version.IsActual() + version.SupportsEncrypting() +
             version.SupportsContentPatching();
      for (const auto& workflow : version.GetWorkflows()) sum += static_cast<std::size_t>(workflow->Id);
      for (const auto& title : version.GetTitles()) {
        sum += title.IsFormal() + title.GetXsdUrl().size() + title.GetUserDataXsdUrl().size() +
               title.GetSignersInfo()->GetSignerKinds().count() +
               static_cast<std::size_t>(title.GetSignersInfo()->GetDocumentTitleType());
        for (const auto* container : {&title.GetMetadataItems(), &title.GetEncryptedMetadataItems()})
          for (const auto& item : (*container)->GetAll())
            sum += item->GetId().size() + item->IsRequired() + static_cast<std::size_t>(item->GetType()) +
                   static_cast<std::size_t>(item->GetSource());
      }
    }
  }
  return sum;
}

// The path our request takes, for the plain peer's GET.
std::string CataloguePath() { return std::string("/V2/GetDocumentTypes?boxId=") + kBoxId; }

// The reply parsed and its records walked; the sum of what was read.
std::size_t ParseAndWalk(const std::string& bytes) {
  types::GetDocumentTypesResponseV2 reply;
  if (!reply.ParsePartialFromString(bytes) || !reply.IsInitialized()) std::abort();
  std::size_t sum = 0;
  for (const auto& message : reply.documenttypes()) {
    auto [name, type] = description::MakeDocumentType(message);
    sum += Walk(description::DocumentTypeRecord(type, name));
  }
  return sum;
}

// The parse and walk of the reply alone, for its peak memory.
void BM_ParseAndWalkRecords(benchmark::State& state) {
  const bench::PeakMemory peak;
  for (auto _ : state) benchmark::DoNotOptimize(ParseAndWalk(Body()));
  state.counters["peak_MiB"] = peak.RiseMiB();
}
BENCHMARK(BM_ParseAndWalkRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

// Our HTTP client's GET of the catalogue, the body received whole as every
// call receives it, beside plain libcurl's GET of the same bytes.
void BM_FetchCatalogue(benchmark::State& state) {
  const std::string url = Server().url();
  auto client = core::zendra::api::CreateHttpClient(
      [] {
        auto settings = std::make_shared<core::utils::http_transport::HttpSettings>();
        settings->SetProxyAccessType(1);  // no proxy
        return settings;
      }(),
      url, "bench-client");
  const core::zendra::api::Api api(client);
  const auto box = bench::BenchBox(kBoxId);
  bench::PlainLibcurl plain(url + CataloguePath(), Body().size());
  bench::TimePaired(
      state, "fetch",
      [&] {
        const auto response = api.GetDocumentTypes(box->GetBoxId());
        return response.status == 200 && response.body != nullptr;
      },
      [&] { return plain.Get() == Body().size(); });
}
BENCHMARK(BM_FetchCatalogue)->Unit(benchmark::kMillisecond)->UseManualTime();

// Each iteration times the first GetDocumentTypes of a new box object and,
// beside it, plain libcurl's GET of the same reply, its parse and the walk.
void BM_BoxGetDocumentTypes(benchmark::State& state) {
  const std::string url = Server().url();
  bench::PlainLibcurl plain(url + CataloguePath(), Body().size());
  const bench::PeakMemory peak;
  {
    bench::SideBySide timing(state);
    for (auto _ : state) {
      timing.Ours([&] {
        ATL::CComPtr<IBox> box = CBox::Wrap(bench::MakeBoxContext(url, bench::BenchBox(kBoxId)));
        ATL::CComPtr<IValueCollection> types;
        if (FAILED(box->GetDocumentTypes(&types))) return state.SkipWithError("GetDocumentTypes failed");
        INT count = 0;
        types->get_Count(&count);
        benchmark::DoNotOptimize(count);
      });
      timing.Peer([&] {
        std::string body;
        if (plain.Get(body) != Body().size()) return state.SkipWithError("the plain GET failed");
        benchmark::DoNotOptimize(ParseAndWalk(body));
      });
    }
  }
  state.counters["peak_MiB"] = peak.RiseMiB();
}
BENCHMARK(BM_BoxGetDocumentTypes)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bench::PrintPaired("our client's GET of the catalogue / plain libcurl's", "fetch");
  reporter.PrintRatio("first Box.GetDocumentTypes / plain GET, parse and walk the records",
                      "BM_BoxGetDocumentTypes/manual_time");
  benchmark::Shutdown();
  return 0;
}
