// The COM add-in object as a 1C host uses it: created by ProgID, given the
// host's connection, asked for its one method, and called for root objects.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/addin_com.h"
#include "platform/objbase.h"
#include "platform/oleauto.h"
#include "support/fresh_process.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"

namespace {

// A host-side automation object: members by name, each a function of the
// call's arguments. Optionally answers IErrorLog and records what it gets.
class HostObject : public IDispatch, public IErrorLog {
 public:
  using Member = std::function<HRESULT(DISPPARAMS*, VARIANT*)>;

  // With error_log true the object also answers IErrorLog, so failures reach AddError.
  explicit HostObject(bool error_log = false) : error_log_(error_log) {}

  void Add(std::u16string name, Member member) { members_.emplace(std::move(name), std::move(member)); }
  // Counts only members actually invoked, and 0 for a name never called.
  int Calls(const std::u16string& name) const {
    auto it = calls_.find(name);
    return it == calls_.end() ? 0 : it->second;
  }

  std::vector<std::pair<std::u16string, EXCEPINFO>> errors;  // copies, without the texts' ownership
  // Two entries per AddError call, source then description, so entries 2k and 2k+1 belong to
  // errors[k].
  std::vector<std::u16string> error_texts;

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
    } else if (error_log_ && riid == IID_IErrorLog) {
      *out = static_cast<IErrorLog*>(this);
    } else {
      *out = nullptr;
      // Sets *out to null before refusing, as COM callers expect.
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  // Never deletes, and the count starts at 1, so the object outlives whatever the add-in releases.
  STDMETHODIMP_(ULONG) Release() override { return --refs_; }  // lives on the test's stack

  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (count != 1) return E_INVALIDARG;
    // Ids are 1-based positions in the map's sorted key order; Invoke walks the same order, so an
    // Add between lookup and call would shift them.
    DISPID id = 1;
    for (const auto& entry : members_) {
      if (entry.first == names[0]) {
        ids[0] = id;
        return S_OK;
      }
      ++id;
    }
    ids[0] = DISPID_UNKNOWN;
    // Unknown names get DISPID_UNKNOWN alongside the error code.
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override {
    DISPID at = 1;
    for (auto& entry : members_) {
      if (at++ != id) continue;
      ++calls_[entry.first];
      return entry.second(params, result);
    }
    return DISP_E_MEMBERNOTFOUND;
  }

  STDMETHODIMP AddError(LPCOLESTR property, EXCEPINFO* info) override {
    // A null property becomes "<null>" so a test can tell null from an empty string.
    errors.emplace_back(property ? property : u"<null>", *info);
    // bstrSource and bstrDescription are copied into owned strings here, since the EXCEPINFO
    // copies keep only the pointers.
    error_texts.push_back(info->bstrSource ? std::u16string(info->bstrSource) : u"");
    error_texts.push_back(info->bstrDescription ? std::u16string(info->bstrDescription) : u"");
    return S_OK;
  }

 private:
  bool error_log_;
  std::atomic<ULONG> refs_{1};
  std::map<std::u16string, Member> members_;
  std::map<std::u16string, int> calls_;
};

HostObject::Member ReturnObject(IDispatch* object) {
  return [object](DISPPARAMS*, VARIANT* result) {
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
    // The VARIANT handed back holds its own reference, which the caller releases.
    object->AddRef();
    return S_OK;
  };
}

// The 1C connection: "AppDispatch" gives the application, whose
// "NewObject"("SystemInfo") gives an object with "AppVersion".
struct Host {
  explicit Host(bool with_version = true) {
    connection.Add(u"AppDispatch", ReturnObject(&application));
    // Anything but exactly one BSTR argument equal to "SystemInfo" is refused, so the probe's call
    // form is checked too.
    application.Add(u"NewObject", [this](DISPPARAMS* params, VARIANT* result) {
      if (params->cArgs != 1 || params->rgvarg[0].vt != VT_BSTR ||
          std::u16string(params->rgvarg[0].bstrVal) != u"SystemInfo")
        return DISP_E_TYPEMISMATCH;
      return ReturnObject(&system_info)(params, result);
    });
    // Without a version, system_info exposes no AppVersion, so the probe's lookup fails there.
    if (!with_version) return;
    system_info.Add(u"AppVersion", [](DISPPARAMS*, VARIANT* result) {
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocString(u"8.3.24.1548");
      return S_OK;
    });
  }
  HostObject connection;
  HostObject application;
  HostObject system_info;
};

// The component, registered for this user in a fresh platform home. The
// host probe runs once per process and sets the host level for good, so a
// test that needs the probe still to run, or the level still unset, runs in
// a fresh process.
class AddInObject : public ::testing::Test {
 protected:
  void SetUp() override {
    // The constructed home_ member is already in place, so DllInstall registers the component for
    // this user inside it.
    library_ = ::dlopen(ZENDRA_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << ::dlerror();
    auto install = reinterpret_cast<HRESULT (*)(BOOL, LPCWSTR)>(::dlsym(library_, "DllInstall"));
    ASSERT_EQ(install(TRUE, u"user"), S_OK);
    ASSERT_EQ(ztest::LateBoundObject::TryCreate(u"AddIn.ZendraInvoiceAPI", &addin_), S_OK);
    ASSERT_EQ(addin_.get()->QueryInterface(IID_IInitDone, reinterpret_cast<void**>(&init_done_)), S_OK);
    // Both interfaces come from the one object created by ProgID.
    ASSERT_EQ(addin_.get()->QueryInterface(IID_ILanguageExtender, reinterpret_cast<void**>(&extender_)), S_OK);
  }
  void TearDown() override {
    // The host's objects live on the test's stack: a test that stopped early
    // must not leave the add-in holding them.
    if (init_done_) init_done_->Done();
    init_done_.Release();
    extender_.Release();
    addin_ = {};
    if (library_ != nullptr) ::dlclose(library_);
  }

  // "CreateObject" as the host calls it: by number, into its VARIANT.
  ztest::LateBoundObject CreateObject(HRESULT expected = S_OK) {
    ATL::CComVariant result;
    // EXPECT rather than ASSERT, so a failing call still returns, giving an empty object.
    EXPECT_EQ(extender_->CallAsFunc(0, &result, nullptr), expected);
    if (result.vt != VT_DISPATCH) return {};
    return ztest::LateBoundObject(result.pdispVal);
  }

  // The host level as booleans show it: -1 at levels 0 and 2, 1 at level 1.
  static LONG TrueAsSeen(const ztest::LateBoundObject& root) {
    // Writes true and reads it back; the value read shows how the current host level spells true.
    EXPECT_TRUE(root.Put(u"VerifySslCertificate", true).ok());
    ztest::CallResult read = root.Get(u"VerifySslCertificate");
    EXPECT_EQ(read.vt(), VT_BOOL);
    // Level 1 reads back 1, levels 0 and 2 read back VARIANT_TRUE, which is -1.
    return read.value.boolVal;
  }

  ztest::TemporaryPlatformHome home_;
  void* library_ = nullptr;
  ztest::LateBoundObject addin_;
  ATL::CComPtr<IInitDone> init_done_;
  ATL::CComPtr<ILanguageExtender> extender_;
};

TEST_F(AddInObject, ProbeReadsTheHostVersionOnceAndEachCallMakesARootObject) {
  if (ztest::RanInFreshProcess()) return;  // the probe still to run
  Host host;
  ASSERT_EQ(init_done_->Init(&host.connection), S_OK);
  ztest::LateBoundObject first = CreateObject();
  // Two creations but one AppDispatch and one AppVersion call: the probe ran only on the first.
  ztest::LateBoundObject second = CreateObject();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(host.connection.Calls(u"AppDispatch"), 1);
  EXPECT_EQ(host.system_info.Calls(u"AppVersion"), 1);
  EXPECT_EQ(TrueAsSeen(first), -1);  // level 2
  // Settings of one root object are not the other's.
  EXPECT_TRUE(first.Put(u"ServerUrl", u"https://one.example").ok());
  // The second root object keeps its own empty ServerUrl after the first is set.
  EXPECT_EQ(second.Get(u"ServerUrl").Text(), u"");
  EXPECT_EQ(init_done_->Done(), S_OK);
}

TEST_F(AddInObject, HostWithoutItsVersionLeavesLevelOne) {
  if (ztest::RanInFreshProcess()) return;  // the probe still to run
  Host host(/*with_version=*/false);
  ASSERT_EQ(init_done_->Init(&host.connection), S_OK);
  ztest::LateBoundObject root = CreateObject();
  ASSERT_TRUE(root);
  EXPECT_EQ(host.connection.Calls(u"AppDispatch"), 1);
  // The probe reached the application, found no AppVersion and stopped at level 1.
  EXPECT_EQ(TrueAsSeen(root), 1);
  EXPECT_EQ(init_done_->Done(), S_OK);
}

TEST_F(AddInObject, BeforeInitTheProbeStopsAtLevelOneAndStillGivesARootObject) {
  if (ztest::RanInFreshProcess()) return;  // the probe still to run
  // Without Init there is no connection to probe, yet creation still succeeds at level 1.
  ztest::LateBoundObject root = CreateObject();
  ASSERT_TRUE(root);
  EXPECT_EQ(TrueAsSeen(root), 1);
}

TEST_F(AddInObject, AnyMethodNumberProbesButOnlyZeroCreates) {
  if (ztest::RanInFreshProcess()) return;  // the probe still to run
  Host host;
  ASSERT_EQ(init_done_->Init(&host.connection), S_OK);
  VARIANT untouched;
  untouched.vt = VT_I4;
  untouched.lVal = 7;
  // Method 3 runs the probe but answers S_FALSE and leaves the VARIANT as it was.
  EXPECT_EQ(extender_->CallAsFunc(3, &untouched, nullptr), S_FALSE);
  EXPECT_EQ(untouched.vt, VT_I4);
  EXPECT_EQ(host.connection.Calls(u"AppDispatch"), 1);
  CreateObject();
  // The probe already ran during the call to method 3, so CreateObject does not run it again.
  EXPECT_EQ(host.connection.Calls(u"AppDispatch"), 1);
  EXPECT_EQ(init_done_->Done(), S_OK);
}

// A reference the probe cannot follow makes it throw; the next call probes again.
HostObject::Member BrokenReference() {
  return [](DISPPARAMS*, VARIANT* result) {
    // A by-reference dispatch holding a null pointer, which the probe cannot dereference.
    result->vt = VT_BYREF | VT_DISPATCH;
    result->ppdispVal = nullptr;
    return S_OK;
  };
}

TEST_F(AddInObject, ProbeThatThrowsIsReportedAndRunsAgain) {
  if (ztest::RanInFreshProcess()) return;  // the probe still to run
  Host host;
  HostObject broken;
  broken.Add(u"AppDispatch", BrokenReference());
  ASSERT_EQ(init_done_->Init(&broken), S_OK);
  ATL::CComVariant result;
  const HRESULT failed = extender_->CallAsFunc(0, &result, nullptr);
  // Without an IErrorLog the failure comes back as this HRESULT, with details set through
  // SetErrorInfo.
  EXPECT_EQ(failed, static_cast<HRESULT>(0x800405E8u));
  EXPECT_EQ(result.vt, VT_EMPTY);
  ATL::CComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  ATL::CComBSTR source;
  info->GetSource(&source);
  EXPECT_EQ(std::u16string(source), u"AddInZendraInvoiceApi.CreateObject");

  // A failed probe counts as not yet run: after a new Init with a working host it runs once and
  // reaches level 2.
  ASSERT_EQ(init_done_->Init(&host.connection), S_OK);
  ztest::LateBoundObject root = CreateObject();
  ASSERT_TRUE(root);
  EXPECT_EQ(host.connection.Calls(u"AppDispatch"), 1);
  EXPECT_EQ(TrueAsSeen(root), -1);
  EXPECT_EQ(init_done_->Done(), S_OK);
}

TEST_F(AddInObject, FailureGoesToTheHostsErrorLogWhenItHasOne) {
  if (ztest::RanInFreshProcess()) return;  // the probe still to run
  HostObject connection(/*error_log=*/true);
  connection.Add(u"AppDispatch", BrokenReference());
  ASSERT_EQ(init_done_->Init(&connection), S_OK);
  ATL::CComVariant result;
  // With an IErrorLog the failure goes to AddError and the call returns E_FAIL.
  EXPECT_EQ(extender_->CallAsFunc(0, &result, nullptr), E_FAIL);
  ASSERT_EQ(connection.errors.size(), 1u);
  // The add-in passes a non-null empty property, since null would show as "<null>".
  EXPECT_EQ(connection.errors[0].first, u"");
  EXPECT_EQ(connection.errors[0].second.wCode, 1006);
  EXPECT_EQ(connection.errors[0].second.scode, 0);
  // The source is the bare method name here, while the error-info path reports
  // "AddInZendraInvoiceApi.CreateObject".
  EXPECT_EQ(connection.error_texts[0], u"CreateObject");
  EXPECT_NE(connection.error_texts[1].find(u"Unable to deref VARIANT"), std::u16string::npos);
  EXPECT_EQ(init_done_->Done(), S_OK);
}

TEST_F(AddInObject, LanguageExtenderKnowsOneMethodAndNoProperties) {
  LONG count = -1;
  EXPECT_EQ(extender_->GetNProps(&count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(extender_->GetNMethods(&count), S_OK);
  EXPECT_EQ(count, 1);

  struct Find {
    const char16_t* name;
    LONG number;
  };
  for (const Find& find :
       {Find{u"CreateObject", 0}, Find{u"createobject", -1}, Find{u"CreateObject ", -1}, Find{u"", -1}}) {
    ATL::CComBSTR name(find.name);
    LONG number = 99;
    EXPECT_EQ(extender_->FindMethod(name, &number), S_OK);
    EXPECT_EQ(number, find.number) << std::string(name.m_str, name.m_str + name.Length());
  }
  LONG number = 99;
  // A null name also gives -1 with S_OK, not an error.
  EXPECT_EQ(extender_->FindMethod(nullptr, &number), S_OK);
  EXPECT_EQ(number, -1);

  ATL::CComBSTR method;
  EXPECT_EQ(extender_->GetMethodName(0, 1, &method), S_OK);
  EXPECT_EQ(std::u16string(method), u"CreateObject");
  BSTR none = SysAllocString(u"x");
  BSTR kept = none;
  // Out of range, the name is set to null and the call returns S_FALSE; the test frees the
  // original string itself.
  EXPECT_EQ(extender_->GetMethodName(1, 0, &none), S_FALSE);
  EXPECT_EQ(none, nullptr);
  SysFreeString(kept);

  BOOL returns = FALSE;
  EXPECT_EQ(extender_->HasRetVal(0, &returns), S_OK);
  EXPECT_EQ(returns, TRUE);
  // An unknown method answers S_FALSE and also resets the flag to FALSE.
  EXPECT_EQ(extender_->HasRetVal(1, &returns), S_FALSE);
  EXPECT_EQ(returns, FALSE);
  EXPECT_EQ(extender_->GetNParams(0, &count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(extender_->GetNParams(4, &count), S_FALSE);

  ATL::CComBSTR extension;
  EXPECT_EQ(extender_->RegisterExtensionAs(&extension), S_OK);
  EXPECT_EQ(std::u16string(extension), u"ZendraInvoiceAPI");

  LONG untouched = 42;
  // With no properties, FindProp returns S_FALSE and leaves the number as it was.
  EXPECT_EQ(extender_->FindProp(method, &untouched), S_FALSE);
  EXPECT_EQ(untouched, 42);
  VARIANT value;
  value.vt = VT_I4;
  EXPECT_EQ(extender_->GetParamDefValue(0, 0, &value), S_FALSE);
  // The default value is cleared to VT_EMPTY even though the call answers S_FALSE.
  EXPECT_EQ(value.vt, VT_EMPTY);
  EXPECT_EQ(extender_->CallAsProc(0, nullptr), S_FALSE);
}

TEST_F(AddInObject, GetInfoGivesTheVersion2000) {
  // The host hands in a one-element vector, and GetInfo writes its version into element 0.
  SAFEARRAY* info = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(init_done_->GetInfo(&info), S_OK);
  VARIANT element;
  VariantInit(&element);
  LONG index = 0;
  ASSERT_EQ(SafeArrayGetElement(info, &index, &element), S_OK);
  EXPECT_EQ(element.vt, VT_I4);
  EXPECT_EQ(element.lVal, 2000);
  SafeArrayDestroy(info);
}

TEST_F(AddInObject, RootObjectMadeByProgIdLeavesLevelZero) {
  if (ztest::RanInFreshProcess()) return;  // the level still unset
  // Made by its own ProgID, not through CreateObject, so no probe ever sets the level.
  ztest::LateBoundObject root = ztest::LateBoundObject::Create(u"Zendra.Api.InvoiceApi");
  ASSERT_TRUE(root);
  // Level 0, which reads true back as -1.
  EXPECT_EQ(TrueAsSeen(root), -1);
}

}  // namespace
