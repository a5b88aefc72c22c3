// The component's exports: the only visible symbols of AddInZendraAPI.so.
// Their bodies are the module's and the native object's (module/, native/).

#include "component/module/module.h"
#include "component/native/napi.h"

#define ZENDRA_EXPORT extern "C" __attribute__((visibility("default")))

// COM server.
ZENDRA_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return addin::module::DllGetClassObject(rclsid, riid, ppv);
}
ZENDRA_EXPORT HRESULT DllCanUnloadNow() { return addin::module::DllCanUnloadNow(); }
ZENDRA_EXPORT HRESULT DllRegisterServer() { return addin::module::DllRegisterServer(); }
ZENDRA_EXPORT HRESULT DllUnregisterServer() { return addin::module::DllUnregisterServer(); }
ZENDRA_EXPORT HRESULT DllInstall(BOOL bInstall, LPCWSTR pszCmdLine) {
  return addin::module::DllInstall(bInstall, pszCmdLine);
}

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
