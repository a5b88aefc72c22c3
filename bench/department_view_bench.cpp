// A department view's Id read late-bound, by a DISPID asked once, against
// the direct virtual call on the same view. Both make and free the BSTR of
// the result. Prints the ratio (goal: at most 20).

#include <benchmark/benchmark.h>

#include <memory>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/ratio_reporter.h"
#include "core/domain/box/department.h"
#include "objects/session/department.h"
#include "platform/atl/atlbase.h"

namespace {

class CBenchModule : public ATL::CAtlDllModuleT<CBenchModule> {
 public:
  DECLARE_LIBID(LIBID_AddInZendraAPILib)
  HRESULT LoadModuleTypeLib(ITypeLib** pptlib) override { return AddInZendraAPILib_LoadTypeLib(pptlib); }
};
CBenchModule BenchModule;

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
  IDispatch* dispatch = view;
  LPOLESTR name = const_cast<LPOLESTR>(u"Id");
  DISPID id = DISPID_UNKNOWN;
  if (dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id) != S_OK) {
    state.SkipWithError("GetIDsOfNames failed");
    return;
  }
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  for (auto _ : state) {
    VARIANT result;
    VariantInit(&result);
    dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    benchmark::DoNotOptimize(result.bstrVal);
    VariantClear(&result);
  }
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
