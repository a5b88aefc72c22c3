#include "component/module/module.h"

#include <mutex>
#include <string>

#include "addin/reflection/reflector.h"
#include "component/module/guids.h"
#include "component/module/registrar.h"
#include "component/module/resources.h"
#include "component/native/activation.h"
#include "objects/add_in/add_in_zendra_invoice_api.h"
#include "objects/debug/debug_tool_creator.h"
#include "objects/root/zendra_api_invoice_api.h"
#include "platform/atl/atlbase.h"
#include "platform/libloaderapi.h"
#include "platform/oleauto.h"
#include "platform/resources.h"
#include "platform/typeinfo.h"
#include "platform/wide.h"
#include "platform/winnls.h"
#include "telemetry/metrics/telemetry.h"

namespace addin::module {
namespace {

bool start_up_failed = false;
HMODULE module_handle = nullptr;

std::u16string ModulePath() {
  std::u16string path(4096, u'\0');
  const DWORD length =
      GetModuleFileNameW(module_handle, platform::as_wide(path.data()), static_cast<DWORD>(path.size()));
  path.resize(length < path.size() ? length : 0);
  return path;
}

// Runs a registry script resource with the module's replacements: the
// module's path ("Module" with its quotes doubled for the script's quoted
// texts, "Module_Raw" as it is) and the AppID in braces.
HRESULT RunScript(UINT id, bool do_register) {
  const std::u16string path = ModulePath();
  if (path.empty()) return E_FAIL;
  std::u16string quoted;
  for (char16_t c : path) {
    quoted.push_back(c);
    if (c == u'\'') quoted.push_back(c);
  }
  ATL::CRegObject registrar;
  HRESULT hr = registrar.AddReplacement(u"Module", quoted.c_str());
  if (SUCCEEDED(hr)) hr = registrar.AddReplacement(u"Module_Raw", path.c_str());
  if (SUCCEEDED(hr)) hr = registrar.AddReplacement(u"APPID", u"{" ZENDRA_APPID_TEXT "}");
  if (FAILED(hr)) return hr;
  return do_register ? registrar.ResourceRegister(module_handle, id, resources::kRegistryType)
                     : registrar.ResourceUnregister(module_handle, id, resources::kRegistryType);
}

// One creatable class: its id, its registry script, the maker of its class
// factory and the factory once made (kept until the library unloads).
struct ObjectMapEntry {
  const CLSID* clsid;
  UINT script;
  HRESULT (*create_class_object)(REFIID, void**) noexcept;
  IUnknown* factory;
};

// The object-map state: the entries in the order of registration and of the
// search, and the lock under which a class factory is made.
struct ObjectMap {
  std::mutex lock;
  ObjectMapEntry entries[4] = {
      {&CLSID_AddInZendraInvoiceApi, resources::kAddInScript, &ATL::AtlCreateClassObject<CAddInZendraInvoiceApi>,
       nullptr},
      {&CLSID_ZendraApiInvoiceApi, resources::kRootObjectScript, &ATL::AtlCreateClassObject<CZendraApiInvoiceApi>,
       nullptr},
      {&CLSID_DebugToolCreator, resources::kDebugToolCreatorScript, &ATL::AtlCreateClassObject<CDebugToolCreator>,
       nullptr},
      {&CLSID_Reflector, resources::kReflectorScript, &ATL::AtlCreateClassObject<CReflector>, nullptr},
  };

  ~ObjectMap() {
    for (auto& entry : entries) {
      if (entry.factory != nullptr) entry.factory->Release();
      entry.factory = nullptr;
    }
  }
} object_map;

}  // namespace

// The COM server's module: its lock count, its type library (resource 1)
// and its AppID script (resource 101).
class CAddInZendraAPIModule : public ATL::CAtlDllModuleT<CAddInZendraAPIModule> {
 public:
  DECLARE_LIBID(LIBID_AddInZendraAPILib)

  HRESULT LoadModuleTypeLib(ITypeLib** pptlib) override {
    if (pptlib == nullptr) return E_POINTER;
    *pptlib = nullptr;
#if defined(_WIN32)
    // The system reads resource 1 of the module named by its path.
    const std::u16string path = ModulePath();
    if (path.empty()) return TYPE_E_CANTLOADLIBRARY;
    return LoadTypeLibEx(platform::as_wide(path.c_str()), REGKIND_NONE, pptlib);
#else
    HRSRC resource = FindResourceW(module_handle, MAKEINTRESOURCEW(resources::kTypeLibrary), resources::kTypeLibType);
    if (resource == nullptr) return TYPE_E_CANTLOADLIBRARY;
    return LoadTypeLibFromMemory(LockResource(LoadResource(module_handle, resource)),
                                 SizeofResource(module_handle, resource), pptlib);
#endif
  }

  static HRESULT UpdateRegistryAppId(bool do_register) { return RunScript(resources::kAppIdScript, do_register); }
};

namespace {

CAddInZendraAPIModule atl_module;

// Stands in for the entry routine: its construction is the process attach,
// after every object above; its destruction the detach, before them.
struct ProcessAttachment {
  ProcessAttachment() {
    static const char marker = 0;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&marker), &module_handle))
      start_up_failed = true;
#if !defined(_WIN32)
    resources::RegisterResources();  // a Windows library carries its own
#endif
    native::MakeAddInContextHolder();
  }
  ~ProcessAttachment() {
    native::ResetAddInContext();
#if !defined(_WIN32)
    resources::UnregisterResources();
#endif
  }
} process_attachment;

// The thread's locale is the system's while the registry is written.
class SystemLocale {
 public:
  SystemLocale() : saved_(GetThreadLocale()) { SetThreadLocale(LOCALE_SYSTEM_DEFAULT); }
  ~SystemLocale() { SetThreadLocale(saved_); }
  SystemLocale(const SystemLocale&) = delete;
  SystemLocale& operator=(const SystemLocale&) = delete;

 private:
  LCID saved_;
};

HRESULT RegisterTypeLibrary() {
  ATL::CComPtr<ITypeLib> library;
  HRESULT hr = atl_module.LoadModuleTypeLib(&library);
  if (FAILED(hr)) return hr;
  std::u16string path = ModulePath();
  std::u16string directory = path.substr(0, path.find_last_of(u"/\\"));
  return ATL::AtlGetPerUserRegistration() ? RegisterTypeLibForUser(library, platform::as_wide(path.data()),
                                                                   platform::as_wide(directory.data()))
                                          : RegisterTypeLib(library, platform::as_wide(path.c_str()),
                                                            platform::as_wide(directory.c_str()));
}

HRESULT UnregisterTypeLibrary() {
  ATL::CComPtr<ITypeLib> library;
  HRESULT hr = atl_module.LoadModuleTypeLib(&library);
  if (FAILED(hr)) return hr;
  TLIBATTR* attr = nullptr;
  hr = library->GetLibAttr(&attr);
  if (FAILED(hr)) return hr;
  const TLIBATTR lib = *attr;
  library->ReleaseTLibAttr(attr);
  return ATL::AtlGetPerUserRegistration()
             ? UnRegisterTypeLibForUser(lib.guid, lib.wMajorVerNum, lib.wMinorVerNum, lib.lcid, lib.syskind)
             : UnRegisterTypeLib(lib.guid, lib.wMajorVerNum, lib.wMinorVerNum, lib.lcid, lib.syskind);
}

HRESULT RegisterServer() {
  HRESULT hr = CAddInZendraAPIModule::UpdateRegistryAppId(true);
  for (auto& entry : object_map.entries) {
    if (FAILED(hr)) break;
    hr = RunScript(entry.script, true);  // no component categories to register
  }
  if (SUCCEEDED(hr)) hr = RegisterTypeLibrary();
  return hr;
}

HRESULT UnregisterServer() {
  HRESULT hr = S_OK;
  for (auto& entry : object_map.entries) {
    hr = RunScript(entry.script, false);
    if (FAILED(hr)) return hr;
  }
  hr = UnregisterTypeLibrary();
  if (SUCCEEDED(hr)) hr = CAddInZendraAPIModule::UpdateRegistryAppId(false);
  return hr;
}

// "user" as the whole text, in any letter case.
bool IsUser(LPCWSTR text) {
  static constexpr char16_t kUser[] = u"user";
  for (std::size_t i = 0; i < sizeof(kUser) / sizeof(kUser[0]); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kUser[i]) return false;
  }
  return true;
}

}  // namespace

HMODULE ModuleHandle() noexcept { return module_handle; }
bool StartUpFailed() noexcept { return start_up_failed; }

HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) noexcept {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (start_up_failed) return E_UNEXPECTED;
  for (auto& entry : object_map.entries) {
    if (entry.create_class_object == nullptr || !IsEqualCLSID(*entry.clsid, rclsid)) continue;
    HRESULT hr = S_OK;
    if (__atomic_load_n(&entry.factory, __ATOMIC_ACQUIRE) == nullptr) {
      std::lock_guard lock(object_map.lock);
      if (entry.factory == nullptr) {
        IUnknown* factory = nullptr;
        hr = entry.create_class_object(IID_IUnknown, reinterpret_cast<void**>(&factory));
        if (SUCCEEDED(hr)) __atomic_store_n(&entry.factory, factory, __ATOMIC_RELEASE);
      }
    }
    IUnknown* factory = __atomic_load_n(&entry.factory, __ATOMIC_ACQUIRE);
    if (factory == nullptr) return FAILED(hr) ? hr : E_UNEXPECTED;
    hr = factory->QueryInterface(riid, ppv);
    if (SUCCEEDED(hr) && *ppv == nullptr) hr = CLASS_E_CLASSNOTAVAILABLE;
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow() noexcept {
  // Bounded: a collector that never answers must not hold the host up.
  (void)core::metrics::FlushBeforeUnload();
  return atl_module.DllCanUnloadNow();
}

HRESULT DllRegisterServer() noexcept {
  if (start_up_failed) return E_UNEXPECTED;
  SystemLocale locale;
  return RegisterServer();
}

HRESULT DllUnregisterServer() noexcept {
  if (start_up_failed) return E_UNEXPECTED;
  SystemLocale locale;
  return UnregisterServer();
}

HRESULT DllInstall(BOOL bInstall, LPCWSTR pszCmdLine) noexcept {
  if (pszCmdLine != nullptr && IsUser(pszCmdLine)) ATL::AtlSetPerUserRegistration(true);
  if (!bInstall) return DllUnregisterServer();
  const HRESULT hr = DllRegisterServer();
  if (FAILED(hr)) DllUnregisterServer();
  return hr;
}

}  // namespace addin::module
