// A text property read the way the host reads it against a boolean one: the
// root object made by ProgID, each member's DISPID asked once, then
// IDispatch::Invoke by that id, the result VARIANT cleared as the host clears
// it. The text is 38 Cyrillic characters. Both gets run side by side in the
// same iterations; prints the ratio text / boolean.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench/side_by_side.h"
#include "platform/atl/atlcomcli.h"
#include "platform/objbase.h"
#include "platform/oleauto.h"

namespace {

constexpr std::u16string_view kText = u"Счёт-фактура на оплату услуг связи ООО";
static_assert(kText.size() == 38);

// The component registered for the user in a platform home of its own, and
// one root object, for the whole run.
class Host {
 public:
  Host() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zendra-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
    home_ = pattern;
    ::setenv("ZENDRA_PLATFORM_HOME", home_.c_str(), 1);
    library_ = ::dlopen(ZENDRA_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) Fail(::dlerror());
    auto install = reinterpret_cast<HRESULT (*)(BOOL, LPCWSTR)>(::dlsym(library_, "DllInstall"));
    if (install == nullptr || FAILED(install(TRUE, u"user"))) Fail("DllInstall");
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(u"Zendra.Api.InvoiceApi", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&root_)))) {
      Fail("CoCreateInstance");
    }
    text_ = IdOf(u"ApiClientId");
    flag_ = IdOf(u"VerifySslCertificate");
    ATL::CComVariant value(std::u16string(kText).c_str());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    if (FAILED(root_->Invoke(text_, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr))) Fail("put");
  }
  ~Host() {
    root_.Release();
    ::dlclose(library_);
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  // One late-bound property get by id; returns the result's type.
  VARTYPE Get(DISPID id) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep{};
    UINT argErr = 0;
    if (FAILED(root_->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, &excep, &argErr))) Fail("get");
    const VARTYPE vt = result.vt;
    VariantClear(&result);
    return vt;
  }

  DISPID text_ = 0;
  DISPID flag_ = 0;

 private:
  DISPID IdOf(const char16_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    if (FAILED(root_->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) Fail("GetIDsOfNames");
    return id;
  }
  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "host set-up failed: %s\n", what);
    std::exit(1);
  }

  std::filesystem::path home_;
  void* library_ = nullptr;
  ATL::CComPtr<IDispatch> root_;
};

Host& TheHost() {
  static Host host;
  return host;
}

void BM_LateBoundTextGet(benchmark::State& state) {
  Host& host = TheHost();
  if (host.Get(host.text_) != VT_BSTR) state.SkipWithError("not a text");
  if (host.Get(host.flag_) != VT_BOOL) state.SkipWithError("not a boolean");
  bench::TimeBatches(
      state, [&] { benchmark::DoNotOptimize(host.Get(host.text_)); },
      [&] { benchmark::DoNotOptimize(host.Get(host.flag_)); });
}

BENCHMARK(BM_LateBoundTextGet)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("text get / VerifySslCertificate get", "BM_LateBoundTextGet");
  benchmark::Shutdown();
  return 0;
}
