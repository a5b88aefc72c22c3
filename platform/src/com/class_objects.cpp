// Class objects: the process's registration table and the activation calls
// that ask every class source in turn.

#include <mutex>
#include <string>
#include <vector>

#include "class_sources.h"
#include "platform/objbase.h"

namespace platform::com {
namespace {

// Only ASCII A to Z are lowered; every other code unit passes through unchanged, so non-ASCII
// letters in a ProgID must match exactly.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// ProgIDs are registry key names: compared without regard to case.
bool SameProgId(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// The process's own registrations, placed first in the source chain; every member holds mutex_
// while it touches entries_, so registering, revoking and lookups can come from any thread.
class RegistrationTable final : public ClassSource {
 public:
  // The table keeps one reference on object until Revoke drops it; the cookie written back is the
  // only way to name this entry later.
  HRESULT Register(REFCLSID clsid, LPCOLESTR prog_id, IUnknown* object, DWORD context, DWORD flags, DWORD* cookie) {
    Entry entry;
    entry.clsid = clsid;
    entry.prog_id = prog_id != nullptr ? prog_id : u"";
    entry.object = object;
    entry.context = context;
    // Flags with neither REGCLS_MULTIPLEUSE nor REGCLS_MULTI_SEPARATE, such as 0, make a class
    // object that GetClassObject hands out once.
    entry.single_use = (flags & (REGCLS_MULTIPLEUSE | REGCLS_MULTI_SEPARATE)) == 0;
    std::lock_guard lock(mutex_);
    entry.cookie = next_cookie_++;
    // Cookies count up from 1; on wraparound 0 is skipped, so no cookie is 0, the value the caller
    // sees after a failed registration.
    if (next_cookie_ == 0) next_cookie_ = 1;
    object->AddRef();
    entries_.push_back(std::move(entry));
    *cookie = entries_.back().cookie;
    return S_OK;
  }

  HRESULT Revoke(DWORD cookie) {
    IUnknown* object = nullptr;
    {
      std::lock_guard lock(mutex_);
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->cookie == cookie) {
          object = it->object;
          entries_.erase(it);
          break;
        }
      }
    }
    if (object == nullptr) return CO_E_OBJNOTREG;
    object->Release();  // outside the lock: it may run the server's code
    return S_OK;
  }

  // Picks the first entry in registration order that is not used up, has the same CLSID and shares
  // a context bit. Its reference is taken under the lock, so a concurrent Revoke cannot drop the
  // last one before QueryInterface runs outside it.
  HRESULT GetClassObject(REFCLSID clsid, DWORD context, REFIID riid, void** ppv) override {
    IUnknown* object = nullptr;
    {
      std::lock_guard lock(mutex_);
      for (Entry& entry : entries_) {
        if (entry.used || !IsEqualCLSID(entry.clsid, clsid) || (entry.context & context) == 0) continue;
        object = entry.object;
        object->AddRef();
        // A single-use class object serves one activation.
        if (entry.single_use) entry.used = true;
        break;
      }
    }
    if (object == nullptr) return REGDB_E_CLASSNOTREG;
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }

  // Entries registered without a ProgID, as CoRegisterClassObject makes them, never match; the
  // first match in registration order wins.
  bool ClassFromProgId(std::u16string_view prog_id, CLSID* clsid) override {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
      if (!entry.prog_id.empty() && SameProgId(entry.prog_id, prog_id)) {
        *clsid = entry.clsid;
        return true;
      }
    }
    return false;
  }

  bool ProgIdFromClass(REFCLSID clsid, std::u16string* prog_id) override {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
      if (!entry.prog_id.empty() && IsEqualCLSID(entry.clsid, clsid)) {
        *prog_id = entry.prog_id;
        return true;
      }
    }
    return false;
  }

 private:
  struct Entry {
    DWORD cookie = 0;
    CLSID clsid{};
    std::u16string prog_id;
    IUnknown* object = nullptr;
    DWORD context = 0;
    bool single_use = false;
    bool used = false;
  };

  std::mutex mutex_;
  std::vector<Entry> entries_;
  DWORD next_cookie_ = 1;
};

// Never destroyed: class objects may still be revoked while statics go away.
RegistrationTable& Table() {
  static auto* table = new RegistrationTable();
  return *table;
}

struct Sources {
  std::mutex mutex;
  // The table is the first element, so the process's registrations are asked before any source
  // that AddClassSource appends.
  std::vector<ClassSource*> list{&Table()};
};

Sources& AllSources() {
  static auto* sources = new Sources();
  return *sources;
}

// Copying the list lets the search run without holding sources.mutex, so a source that calls
// AddClassSource while answering does not block on it.
std::vector<ClassSource*> Snapshot() {
  Sources& sources = AllSources();
  std::lock_guard lock(sources.mutex);
  return sources.list;
}

}  // namespace

void AddClassSource(ClassSource* source) {
  Sources& sources = AllSources();
  std::lock_guard lock(sources.mutex);
  sources.list.push_back(source);
}

}  // namespace platform::com

using namespace platform::com;

HRESULT ZPlatformRegisterClassObject(REFCLSID rclsid, LPCOLESTR szProgID, LPUNKNOWN pUnk, DWORD dwClsContext,
                                     DWORD flags, LPDWORD lpdwRegister) {
  if (pUnk == nullptr || lpdwRegister == nullptr) return E_INVALIDARG;
  *lpdwRegister = 0;
  // The cookie is already 0 here, so a caller that gets E_OUTOFMEMORY from a failed ProgID copy or
  // vector growth sees 0.
  try {
    return Table().Register(rclsid, szProgID, pUnk, dwClsContext, flags, lpdwRegister);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Registers with no ProgID, so CLSIDFromProgID and ProgIDFromCLSID never find this class through
// the table.
HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags,
                              LPDWORD lpdwRegister) {
  return ZPlatformRegisterClassObject(rclsid, nullptr, pUnk, dwClsContext, flags, lpdwRegister);
}

HRESULT CoRevokeClassObject(DWORD dwRegister) { return Table().Revoke(dwRegister); }

// The server-info argument is ignored. Any answer other than REGDB_E_CLASSNOTREG, including
// failures such as E_NOINTERFACE, ends the search.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_INVALIDARG;
  *ppv = nullptr;
  try {
    for (ClassSource* source : Snapshot()) {
      const HRESULT hr = source->GetClassObject(rclsid, dwClsContext, riid, ppv);
      if (hr != REGDB_E_CLASSNOTREG) return hr;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  // Asks for IClassFactory; the factory's reference is then dropped whatever CreateInstance
  // returns, and ppv is reset to null on failure.
  HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  factory->Release();
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
  if (lpszProgID == nullptr || lpclsid == nullptr) return E_INVALIDARG;
  *lpclsid = CLSID_NULL;
  try {
    for (ClassSource* source : Snapshot())
      if (source->ClassFromProgId(lpszProgID, lpclsid)) return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
  if (lplpszProgID == nullptr) return E_INVALIDARG;
  *lplpszProgID = nullptr;
  try {
    std::u16string prog_id;
    for (ClassSource* source : Snapshot()) {
      if (!source->ProgIdFromClass(clsid, &prog_id)) continue;
      // Room for the characters plus a terminator, in task memory; the caller frees it with
      // CoTaskMemFree.
      auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc((prog_id.size() + 1) * sizeof(OLECHAR)));
      if (text == nullptr) return E_OUTOFMEMORY;
      prog_id.copy(text, prog_id.size());
      text[prog_id.size()] = 0;
      *lplpszProgID = text;
      return S_OK;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return REGDB_E_CLASSNOTREG;
}
