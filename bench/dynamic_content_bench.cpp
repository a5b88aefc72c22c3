// Name resolution of a dynamic content against a type-library interface:
// GetIDsOfNames of the last of 300 members of a schema node (150 attributes,
// then 150 simple elements, named in Cyrillic as titles' schemas name them),
// a linear scan that ignores letter case, against GetIDsOfNames of a member
// of the component's own value collection, answered from its type library.
// The host asks once per name and keeps the DISPID; goal: at most 10.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "addin/support/value_collection.h"
#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/peak_memory.h"
#include "bench/ratio_reporter.h"
#include "core/content/representation/xml_representation.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/content/dynamic_content.h"
#include "platform/atl/atlbase.h"

namespace {

namespace xsd = core::zendra::content::representation::xsd;

constexpr int kMembers = 300;

std::string MemberName(int i) { return "СведенияОТоваре" + std::to_string(i); }

std::shared_ptr<xsd::XmlRepresentation> Node() {
  xsd::XmlRepresentation::Body body;
  for (int i = 0; i < kMembers / 2; ++i) body.attributes.emplace_back(MemberName(i), "", 1);
  for (int i = kMembers / 2; i < kMembers; ++i) body.simpleElements.emplace_back(MemberName(i), "", i);
  return std::make_shared<xsd::XmlRepresentation>("Документ", std::move(body), GUID{});
}

// The name as a host script may write it: another letter case.
const std::u16string kLastName = zn1cutils::utf8_to_utf16(zn1cutils::to_lower(MemberName(kMembers - 1)));

void Resolve(benchmark::State& state, IDispatch* object, const std::u16string& text, DISPID expected) {
  std::u16string copy = text;
  LPOLESTR name = copy.data();
  DISPID id = DISPID_UNKNOWN;
  if (object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id) != S_OK || id != expected) {
    std::fprintf(stderr, "the name does not resolve to %d\n", expected);
    std::exit(1);
  }
  for (auto _ : state) {
    object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    benchmark::DoNotOptimize(id);
  }
}

void BM_DynamicContentLastOf300(benchmark::State& state) {
  const auto object = CDynamicContent::Wrap(Node());
  Resolve(state, object, kLastName, 1000 + kMembers / 2 - 1);
}
BENCHMARK(BM_DynamicContentLastOf300);

void BM_TypeLibraryMember(benchmark::State& state) {
  const ATL::CComPtr<IValueCollection> collection = CValueCollection::Create();
  DISPID expected = DISPID_UNKNOWN;
  LPOLESTR count = const_cast<LPOLESTR>(u"Count");
  collection->GetIDsOfNames(IID_NULL, &count, 1, LOCALE_USER_DEFAULT, &expected);
  Resolve(state, collection, u"count", expected);
}
BENCHMARK(BM_TypeLibraryMember);

void PrintPeakMemory() {
  bench::PeakMemory peak;
  {
    const auto object = CDynamicContent::Wrap(Node());
    std::u16string copy = kLastName;
    LPOLESTR name = copy.data();
    DISPID id = DISPID_UNKNOWN;
    for (int i = 0; i < 100000; ++i) object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
  }
  std::printf("peak memory rise, a node of %d members and 100000 resolutions: %.1f MiB\n", kMembers, peak.RiseMiB());
}

}  // namespace

int main(int argc, char** argv) {
  PrintPeakMemory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("GetIDsOfNames: last of 300 node members / type-library member", "BM_DynamicContentLastOf300",
                      "BM_TypeLibraryMember");
  benchmark::Shutdown();
  return 0;
}
