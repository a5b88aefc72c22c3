#pragma once

// The component's module: the COM server (its object map, registration and
// the bodies of the COM exports) and its process-wide objects, made while the
// shared library loads and destroyed while it unloads, in a fixed order.

#include "platform/guid.h"
#include "platform/win_types.h"

namespace addin::module {

// The component's own module handle (no reference of its own).
HMODULE ModuleHandle() noexcept;

// Whether the module's start-up failed; the exports then refuse to work.
bool StartUpFailed() noexcept;

// The COM exports.
HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) noexcept;
HRESULT DllCanUnloadNow() noexcept;
HRESULT DllRegisterServer() noexcept;
HRESULT DllUnregisterServer() noexcept;
HRESULT DllInstall(BOOL bInstall, LPCWSTR pszCmdLine) noexcept;

}  // namespace addin::module
