// The component's exports: the only visible symbols of AddInZendraAPI.so,
// or what AddInZendraAPI.dll exports (windows/component.def names them).
// Their bodies are the module's and the native object's (module/, native/).

#include "component/module/module.h"
#include "component/native/napi.h"

#if defined(_WIN32)
#define ZENDRA_EXPORT extern "C"
#else
#define ZENDRA_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// COM server.
ZENDRA_EXPORT HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return addin::module::DllGetClassObject(rclsid, riid, ppv);
}
ZENDRA_EXPORT HRESULT STDAPICALLTYPE DllCanUnloadNow() { return addin::module::DllCanUnloadNow(); }
ZENDRA_EXPORT HRESULT STDAPICALLTYPE DllRegisterServer() { return addin::module::DllRegisterServer(); }
ZENDRA_EXPORT HRESULT STDAPICALLTYPE DllUnregisterServer() { return addin::module::DllUnregisterServer(); }
ZENDRA_EXPORT HRESULT STDAPICALLTYPE DllInstall(BOOL bInstall, LPCWSTR pszCmdLine) {
  return addin::module::DllInstall(bInstall, pszCmdLine);
}

#if defined(_WIN32)
// The module's objects are made before this runs (and destroyed after its
// detach): a library whose start-up failed refuses to load.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH && addin::module::StartUpFailed()) return FALSE;
  return TRUE;
}
#endif

// Native add-in.
ZENDRA_EXPORT const WCHAR_T* GetClassNames() {
  // A library whose start-up failed cannot refuse to load here; it offers nothing instead.
  return addin::module::StartUpFailed() ? nullptr : addin::native::GetClassNames();
}
ZENDRA_EXPORT long GetClassObject(const WCHAR_T* wsName, IComponentBase** pInterface) {
  if (addin::module::StartUpFailed()) return 0;
  return addin::native::GetClassObject(wsName, pInterface);
}
ZENDRA_EXPORT long DestroyObject(IComponentBase** pInterface) { return addin::native::DestroyObject(pInterface); }
ZENDRA_EXPORT long SetPlatformCapabilities(long capabilities) {
  return addin::native::SetPlatformCapabilities(capabilities);
}
