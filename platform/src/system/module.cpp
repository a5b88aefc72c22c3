/*
 * Provides Windows-style module handles over the dynamic loader, where each handle is a dlopen
 * handle. Modules are only looked up, never loaded. GetModuleHandleExW takes or skips a reference
 * according to its flags. GetModuleFileNameW turns a handle back into a path through the loader's
 * link map, and FreeLibrary drops one reference.
 */
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/libloaderapi.h"
#include "platform/win_error.h"
#include "utf16.h"

namespace {

// The program itself has an empty name in the loader's list.
bool IsProgram(const link_map* map) { return map->l_name == nullptr || map->l_name[0] == '\0'; }

std::string ProgramPath() {
  std::string path(4096, '\0');
  // readlink does not terminate the text, so the buffer is cut to the reported length; an empty
  // result means the path is unknown.
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0) return {};
  path.resize(static_cast<std::size_t>(length));
  return path;
}

// A new reference on the loaded module that `map` describes.
void* Reference(const link_map* map, int extra_flags) {
  // The program is opened by a null name because its entry has no usable path; other modules use
  // RTLD_NOLOAD, so they are never loaded here.
  if (IsProgram(map)) return ::dlopen(nullptr, RTLD_NOW | extra_flags);
  return ::dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD | extra_flags);
}

}  // namespace

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName,
                                                               HMODULE* phModule) {
  constexpr DWORD kKnown = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT |
                           GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
  if (phModule == nullptr || (dwFlags & ~kKnown) != 0 ||
      ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) != 0 && (dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) != 0)) {
    if (phModule != nullptr) *phModule = nullptr;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *phModule = nullptr;
  // PIN maps to RTLD_NODELETE, which keeps the module mapped even after every handle is closed.
  const int extra = (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) != 0 ? RTLD_NODELETE : 0;
  void* handle = nullptr;
  if ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) != 0) {
    Dl_info info{};
    link_map* map = nullptr;
    // With FROM_ADDRESS, the name argument is an address inside the wanted module, resolved to
    // that module's link map entry.
    if (::dladdr1(lpModuleName, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 && map != nullptr)
      handle = Reference(map, extra);
  } else if (lpModuleName == nullptr) {
    handle = ::dlopen(nullptr, RTLD_NOW | extra);
  } else {
    const std::string name = zplatform::ToUtf8(std::u16string_view(lpModuleName, zplatform::Utf16Length(lpModuleName)));
    handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | extra);
  }
  if (handle == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  // The module stays loaded by its other references; the handle stays valid as long.
  if ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) != 0) ::dlclose(handle);
  *phModule = handle;
  // Without UNCHANGED_REFCOUNT the caller now owns one reference, to be given back through
  // FreeLibrary.
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  std::string path;
  if (hModule == nullptr) {
    path = ProgramPath();
  } else {
    link_map* map = nullptr;
    if (::dlinfo(hModule, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = IsProgram(map) ? ProgramPath() : std::string(map->l_name);
    // A module loaded by a relative path still has a full path on the platform.
    if (!path.empty() && path.front() != '/') {
      if (char* full = ::realpath(path.c_str(), nullptr)) {
        path = full;
        std::free(full);
      }
    }
  }
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  // A null or zero-length buffer fails outright rather than reporting the size needed.
  if (lpFilename == nullptr || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::u16string wide = zplatform::ToUtf16(path);
  // Length is counted in UTF-16 units. A 10-unit path with nSize 10 copies 9 units plus the
  // terminator and returns 10 with ERROR_INSUFFICIENT_BUFFER; nSize 11 copies all 10 and returns
  // 10.
  if (wide.size() >= nSize) {
    wide.copy(lpFilename, nSize - 1);
    lpFilename[nSize - 1] = u'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  wide.copy(lpFilename, wide.size());
  lpFilename[wide.size()] = u'\0';
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(wide.size());
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  if (hLibModule == nullptr || ::dlclose(hLibModule) != 0) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}
