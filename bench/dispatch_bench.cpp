// The cost of the late-bound path against the direct one: a property read
// through IDispatch::Invoke with a cached DISPID against the virtual call,
// and GetIDsOfNames of one name against a hash lookup, each pair run side by
// side in the same iterations. Prints the ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>

#include "bench/dispatch_bench.h"
#include "bench/side_by_side.h"
#include "platform/atl/atlcom.h"

namespace {

// DECLARE_LIBID sets the module's library id, which CCounter's IDispatchImpl names through
// CAtlModule::m_libid, so the type information behind GetIDsOfNames and Invoke comes from the type
// library this module loads.
class CBenchModule : public ATL::CAtlDllModuleT<CBenchModule> {
 public:
  DECLARE_LIBID(LIBID_ZDispatchBenchLib)
  HRESULT LoadModuleTypeLib(ITypeLib** pptlib) override { return ZDispatchBenchLib_LoadTypeLib(pptlib); }
};
// ATL objects lock and unlock the global module as they are created and destroyed, so this
// instance must exist before MakeCounter runs.
CBenchModule BenchModule;

class CCounter : public ATL::ISupportErrorInfoImpl<&IID_ICounter>,
                 public ATL::IDispatchImpl<ICounter, &IID_ICounter, &ATL::CAtlModule::m_libid, 0xFFFF, 0xFFFF>,
                 public ATL::CComObjectRootEx<ATL::CComMultiThreadModel> {
 public:
  BEGIN_COM_MAP(CCounter)
  COM_INTERFACE_ENTRY(ICounter)
  COM_INTERFACE_ENTRY(IDispatch)
  COM_INTERFACE_ENTRY(ISupportErrorInfo)
  END_COM_MAP()

  STDMETHOD(get_Value)(LONG* value) override {
    *value = value_;
    return S_OK;
  }
  STDMETHOD(put_Value)(LONG value) override {
    value_ = value;
    return S_OK;
  }
  STDMETHOD(get_Name)(BSTR* value) override {
    *value = SysAllocString(u"counter");
    return S_OK;
  }
  STDMETHOD(Reset)() override {
    value_ = 0;
    return S_OK;
  }

  // Starts at 7, and neither benchmark calls put_Value or Reset, so both sides of the property
  // read return 7.
  LONG value_ = 7;
};

// CreateInstance hands back an object with a reference count of zero; wrapping it in CComPtr
// raises the count to one, so the counter lives exactly as long as the returned pointer.
ATL::CComPtr<ICounter> MakeCounter() {
  ATL::CComObject<CCounter>* object = nullptr;
  ATL::CComObject<CCounter>::CreateInstance(&object);
  return ATL::CComPtr<ICounter>(object);
}

// The DISPID is asked once, before timing, so the late-bound side measures only Invoke against the
// direct virtual call.
void LateBoundPropertyGet(benchmark::State& state) {
  ATL::CComPtr<ICounter> counter = MakeCounter();
  LPOLESTR name = const_cast<LPOLESTR>(u"Value");
  DISPID id = DISPID_UNKNOWN;
  if (counter->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id) != S_OK) {
    state.SkipWithError("GetIDsOfNames failed");
    return;
  }
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  bench::TimeBatches(
      state,
      [&] {
        // Each call starts from an empty VARIANT and clears it afterwards, so whatever Invoke
        // stores in the result is released within the timed work.
        VARIANT result;
        VariantInit(&result);
        counter->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result);
        VariantClear(&result);
      },
      [&] {
        LONG value = 0;
        counter->get_Value(&value);
        benchmark::DoNotOptimize(value);
      });
}
BENCHMARK(LateBoundPropertyGet)->UseManualTime();

void GetIDsOfNamesOfOneName(benchmark::State& state) {
  ATL::CComPtr<ICounter> counter = MakeCounter();
  LPOLESTR name = const_cast<LPOLESTR>(u"Value");
  const std::unordered_map<std::u16string, DISPID> ids = {
      {u"Value", 0x60020000}, {u"Name", 0x60020002}, {u"Reset", 0x60020003}};
  bench::TimeBatches(
      state,
      [&] {
        DISPID id = DISPID_UNKNOWN;
        counter->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
        benchmark::DoNotOptimize(id);
      },
      [&] {
        // find takes a std::u16string key, so each lookup builds one from name before hashing it.
        auto it = ids.find(name);
        benchmark::DoNotOptimize(it->second);
      });
}
BENCHMARK(GetIDsOfNamesOfOneName)->UseManualTime();

}  // namespace

// The reporter collects every run so that PrintRatio can compare each benchmark's two sides after
// all of them have finished.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("late-bound property get / direct virtual call", "LateBoundPropertyGet");
  reporter.PrintRatio("GetIDsOfNames of one name / hash lookup", "GetIDsOfNamesOfOneName");
  benchmark::Shutdown();
  return 0;
}
