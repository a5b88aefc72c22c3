// A department view's Id read late-bound, by a DISPID asked once, against
// the direct virtual call on the same view. Both make and free the BSTR of
// the result. Prints the ratio (goal: at most 20).

#include <benchmark/benchmark.h>

#include <memory>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/late_bound_get.h"
#include "bench/ratio_reporter.h"
#include "core/domain/box/department.h"
#include "objects/session/department.h"
#include "platform/atl/atlbase.h"

namespace {

// Reading the id needs no box context.
ATL::CComPtr<IDepartment> MakeView() {
  auto department = std::make_shared<core::zendra::box::Department>();
  department->id = "10000000-0000-0000-0000-000000000001";
  department->name = "Отдел продаж";
  return CDepartment::Wrap(department, nullptr, false);
}

void DirectVirtualCall(benchmark::State& state) {
  ATL::CComPtr<IDepartment> view = MakeView();
  for (auto _ : state) {
    BSTR id = nullptr;
    view->get_Id(&id);
    benchmark::DoNotOptimize(id);
    SysFreeString(id);
  }
}
BENCHMARK(DirectVirtualCall);

void LateBoundPropertyGet(benchmark::State& state) {
  ATL::CComPtr<IDepartment> view = MakeView();
  bench::LateBoundGet(state, view, u"Id");
}
BENCHMARK(LateBoundPropertyGet);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("department view: late-bound property get / direct virtual call", "LateBoundPropertyGet",
                      "DirectVirtualCall");
  benchmark::Shutdown();
  return 0;
}
