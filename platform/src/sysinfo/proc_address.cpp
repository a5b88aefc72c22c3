/*
 * Answers module and symbol lookups through the dynamic loader. GetModuleHandleA maps the listed
 * system library names onto the shared object that contains GetProcAddress. GetProcAddress then
 * finds the layer's own exported functions there with dlsym.
 */
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/libloaderapi.h"
#include "platform/win_error.h"

namespace {

// System libraries whose calls the layer stands in for.
bool IsSystemLibrary(std::string name) {
  // Case and a trailing ".dll" are ignored, so "KERNEL32.DLL" becomes "kernel32" and matches.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0) name.resize(name.size() - 4);
  for (const char* system :
       {"kernel32", "kernelbase", "advapi32", "user32", "ole32", "oleaut32", "version", "winhttp", "crypt32"})
    if (name == system) return true;
  return false;
}

void* Layer() {
  Dl_info info{};
  // Finds the file of the object that contains GetProcAddress and reopens it with RTLD_NOLOAD,
  // which returns a handle only for an object already loaded.
  if (::dladdr(reinterpret_cast<void*>(&GetProcAddress), &info) == 0 || info.dli_fname == nullptr) return nullptr;
  return ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

}  // namespace

ZPLATFORM_EXTERN_C ZPLATFORM_API HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  void* handle = nullptr;
  if (lpModuleName == nullptr)
    handle = ::dlopen(nullptr, RTLD_NOW);
  else if (IsSystemLibrary(lpModuleName))
    handle = Layer();
  else
    handle = ::dlopen(lpModuleName, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  ::dlclose(handle);  // loaded anyway: the handle stays valid without our reference
  return handle;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  // Values below 65536 are ordinals, not name pointers, and are refused without a lookup.
  if (hModule == nullptr || lpProcName == nullptr || (reinterpret_cast<ULONG_PTR>(lpProcName) >> 16) == 0) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = ::dlsym(hModule, lpProcName);
  if (symbol == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}
