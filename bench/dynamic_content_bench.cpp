// Name resolution of a dynamic content against a type-library interface:
// GetIDsOfNames of the last of 300 members of a schema node (150 attributes,
// then 150 simple elements, named in Cyrillic as titles' schemas name them)
// in another letter case, against GetIDsOfNames of a member of the
// component's own value collection, answered from its type library; both run
// side by side in the same iterations. The host asks once per name and keeps
// the DISPID.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "addin/support/value_collection.h"
#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/peak_memory.h"
#include "bench/side_by_side.h"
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

// One resolution of the name, checked once before the run.
class Resolver {
 public:
  Resolver(IDispatch* object, const std::u16string& text, DISPID expected) : object_(object), copy_(text) {
    name_ = copy_.data();
    if ((*this)() != expected) {
      std::fprintf(stderr, "the name does not resolve to %d\n", expected);
      std::exit(1);
    }
  }
  DISPID operator()() {
    DISPID id = DISPID_UNKNOWN;
    object_->GetIDsOfNames(IID_NULL, &name_, 1, LOCALE_USER_DEFAULT, &id);
    return id;
  }

 private:
  IDispatch* object_;
  std::u16string copy_;
  LPOLESTR name_;
};

void BM_DynamicContentLastOf300(benchmark::State& state) {
  const auto object = CDynamicContent::Wrap(Node());
  const ATL::CComPtr<IValueCollection> collection = CValueCollection::Create();
  DISPID count = DISPID_UNKNOWN;
  LPOLESTR countName = const_cast<LPOLESTR>(u"Count");
  collection->GetIDsOfNames(IID_NULL, &countName, 1, LOCALE_USER_DEFAULT, &count);
  Resolver ours(object, kLastName, 1000 + kMembers / 2 - 1);
  Resolver peer(collection, u"count", count);
  bench::TimeBatches(
      state, [&] { benchmark::DoNotOptimize(ours()); }, [&] { benchmark::DoNotOptimize(peer()); });
}
BENCHMARK(BM_DynamicContentLastOf300)->UseManualTime();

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
  bench::SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("GetIDsOfNames: last of 300 node members / type-library member", "BM_DynamicContentLastOf300");
  benchmark::Shutdown();
  return 0;
}
