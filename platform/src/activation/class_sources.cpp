// The class sources behind the process's own registrations: the calling
// thread's activation context, then the registry. Both load the server named
// for the class with dlopen and ask its DllGetClassObject.

#include "../com/class_sources.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "../system/utf16.h"
#include "activation_context.h"
#include "platform/objbase.h"
#include "platform/winreg.h"

namespace zplatform::activation {
namespace {

using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, LPVOID*);

// The in-process servers loaded so far. A server stays loaded for the rest of
// the process, as the platform keeps it until unused libraries are freed.
HRESULT GetServerClassObject(const std::string& path, REFCLSID clsid, REFIID riid, void** ppv) {
  static std::mutex mutex;
  static auto* servers = new std::map<std::string, DllGetClassObjectFunction>();
  DllGetClassObjectFunction function = nullptr;
  {
    std::lock_guard lock(mutex);
    auto it = servers->find(path);
    if (it == servers->end()) {
      void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
      auto found = reinterpret_cast<DllGetClassObjectFunction>(::dlsym(handle, "DllGetClassObject"));
      if (found == nullptr) {
        ::dlclose(handle);
        return CO_E_ERRORINDLL;
      }
      it = servers->emplace(path, found).first;
    }
    function = it->second;
  }
  return function(clsid, riid, ppv);
}

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameProgId(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

class ActivationContextSource final : public platform::com::ClassSource {
 public:
  HRESULT GetClassObject(REFCLSID clsid, DWORD context, REFIID riid, void** ppv) override {
    if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
    const auto data = CurrentContextData();
    if (data == nullptr) return REGDB_E_CLASSNOTREG;
    for (const ComClass& entry : data->classes)
      if (IsEqualCLSID(entry.clsid, clsid)) return GetServerClassObject(entry.path, clsid, riid, ppv);
    return REGDB_E_CLASSNOTREG;
  }

  bool ClassFromProgId(std::u16string_view prog_id, CLSID* clsid) override {
    const auto data = CurrentContextData();
    if (data == nullptr) return false;
    for (const ComClass& entry : data->classes) {
      if (!entry.prog_id.empty() && SameProgId(entry.prog_id, prog_id)) {
        *clsid = entry.clsid;
        return true;
      }
    }
    return false;
  }

  bool ProgIdFromClass(REFCLSID clsid, std::u16string* prog_id) override {
    const auto data = CurrentContextData();
    if (data == nullptr) return false;
    for (const ComClass& entry : data->classes) {
      if (!entry.prog_id.empty() && IsEqualCLSID(entry.clsid, clsid)) {
        *prog_id = entry.prog_id;
        return true;
      }
    }
    return false;
  }
};

// The default value of a key below the classes root, as a string.
bool ReadDefault(const std::u16string& key, std::u16string& value) {
  DWORD size = 0;
  constexpr DWORD kFlags = RRF_RT_REG_SZ;  // an expandable string comes expanded
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, kFlags, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return false;
  std::u16string text(size / sizeof(char16_t) + 1, u'\0');
  size = static_cast<DWORD>(text.size() * sizeof(char16_t));
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, kFlags, nullptr, text.data(), &size) != ERROR_SUCCESS)
    return false;
  text.resize(Utf16Length(text.c_str()));
  value = std::move(text);
  return true;
}

std::u16string ClassKey(REFCLSID clsid) {
  OLECHAR text[CHARS_IN_GUID];
  StringFromGUID2(clsid, text, CHARS_IN_GUID);
  return u"CLSID\\" + std::u16string(text);
}

class RegistrySource final : public platform::com::ClassSource {
 public:
  HRESULT GetClassObject(REFCLSID clsid, DWORD context, REFIID riid, void** ppv) override {
    if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
    std::u16string path;
    if (!ReadDefault(ClassKey(clsid) + u"\\InprocServer32", path) || path.empty()) return REGDB_E_CLASSNOTREG;
    return GetServerClassObject(ToUtf8(path), clsid, riid, ppv);
  }

  // The ProgID's CLSID, or that of its current version (CurVer) when the
  // ProgID has none of its own.
  bool ClassFromProgId(std::u16string_view prog_id, CLSID* clsid) override {
    std::u16string name(prog_id);
    for (int hops = 0; hops < 8 && !name.empty(); ++hops) {
      std::u16string text;
      if (ReadDefault(name + u"\\CLSID", text)) return SUCCEEDED(CLSIDFromString(text.c_str(), clsid));
      if (!ReadDefault(name + u"\\CurVer", text) || SameProgId(text, name)) return false;
      name = std::move(text);
    }
    return false;
  }

  bool ProgIdFromClass(REFCLSID clsid, std::u16string* prog_id) override {
    std::u16string text;
    if (!ReadDefault(ClassKey(clsid) + u"\\ProgID", text) || text.empty()) return false;
    *prog_id = std::move(text);
    return true;
  }
};

// Added while the layer loads: the activation context first, the registry behind it.
struct SourcesInstaller {
  SourcesInstaller() {
    platform::com::AddClassSource(new ActivationContextSource());
    platform::com::AddClassSource(new RegistrySource());
  }
} installer;

}  // namespace
}  // namespace zplatform::activation
