// RegisterTypeLib and UnRegisterTypeLib, for the machine's classes root and
// for the current user's classes.

#include <string>
#include <vector>

#include "../registry/hive.h"
#include "../system/utf16.h"
#include "platform/objbase.h"
#include "platform/oleauto.h"
#include "platform/winreg.h"

namespace {

// {00020424-0000-0000-C000-000000000046}: the platform's marshaler of automation interfaces.
constexpr char16_t kAutomationProxy[] = u"{00020424-0000-0000-C000-000000000046}";

// The classes root of one registration: the merged root, or the user's classes.
class ClassesRoot {
 public:
  explicit ClassesRoot(bool per_user) : per_user_(per_user) {}

  // Per-user keys live under HKEY_CURRENT_USER\Software\Classes, so Path turns TypeLib\{x} into
  // Software\Classes\TypeLib\{x}; the machine form uses the key as given under HKEY_CLASSES_ROOT.
  HKEY base() const { return per_user_ ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT; }
  std::u16string Path(const std::u16string& key) const { return per_user_ ? u"Software\\Classes\\" + key : key; }

  // Writes a REG_SZ value, the default one when name is null, under the key RegCreateKeyExW opens
  // or creates; the byte size counts the terminating zero, so abc takes 8 bytes.
  bool SetDefault(const std::u16string& key, std::u16string_view value, const char16_t* name = nullptr) const {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(base(), Path(key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
      return false;
    const std::u16string text(value);
    const LSTATUS status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                          static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
  }

  // Asks for the size first, then reads into a buffer one character longer and cuts it at the
  // first zero, so a value stored with or without its terminator reads the same. Example: a size
  // of 10 bytes gives a 6-character buffer.
  bool ReadDefault(const std::u16string& key, std::u16string& value, const char16_t* name = nullptr) const {
    DWORD size = 0;
    const std::u16string path = Path(key);
    if (RegGetValueW(base(), path.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) return false;
    std::u16string text(size / sizeof(char16_t) + 1, u'\0');
    size = static_cast<DWORD>(text.size() * sizeof(char16_t));
    if (RegGetValueW(base(), path.c_str(), name, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS)
      return false;
    text.resize(zplatform::Utf16Length(text.c_str()));
    value = std::move(text);
    return true;
  }

  bool Exists(const std::u16string& key) const {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(base(), Path(key).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
  }

  // Names are read into a 256-character buffer; enumeration stops at the first index whose call
  // fails, which includes the end of the list, and a key that will not open gives no names.
  std::vector<std::u16string> SubKeys(const std::u16string& key) const {
    std::vector<std::u16string> names;
    HKEY handle = nullptr;
    if (RegOpenKeyExW(base(), Path(key).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return names;
    for (DWORD index = 0;; ++index) {
      char16_t name[256];
      DWORD length = 256;
      if (RegEnumKeyExW(handle, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, length);
    }
    RegCloseKey(handle);
    return names;
  }

  // A key that is already gone counts as deleted, so pruning a missing key does not stop
  // Unregister.
  bool DeleteTree(const std::u16string& key) const {
    const LSTATUS status = RegDeleteTreeW(base(), Path(key).c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }

 private:
  bool per_user_;
};

// Braced form as StringFromGUID2 writes it; CHARS_IN_GUID includes the terminating zero.
std::u16string GuidText(REFGUID guid) {
  OLECHAR text[CHARS_IN_GUID];
  StringFromGUID2(guid, text, CHARS_IN_GUID);
  return text;
}

// Lowercase, without leading zeros; the do-while makes 0 give 0, and 0x409 gives 409.
std::u16string Hex(unsigned long value) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text;
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return text;
}

// Compares parsed values, so the case of the hex digits in the stored text does not matter; text
// that does not parse never matches.
bool SameGuid(const std::u16string& text, REFGUID guid) {
  GUID parsed{};
  return SUCCEEDED(CLSIDFromString(text.c_str(), &parsed)) && IsEqualGUID(parsed, guid);
}

// Example: version 1.10 gives 1.a, because both parts are written in hex.
std::u16string VersionText(WORD major, WORD minor) { return Hex(major) + u"." + Hex(minor); }

// Any other SYSKIND gives null, which Register and Unregister return as E_INVALIDARG.
const char16_t* SystemName(SYSKIND syskind) {
  switch (syskind) {
    case SYS_WIN16:
      return u"win16";
    case SYS_WIN32:
      return u"win32";
    case SYS_WIN64:
      return u"win64";
    default:
      return nullptr;
  }
}

// The name or, when it has one, the doc string of a library or type.
std::u16string Description(BSTR name, BSTR doc) {
  if (doc != nullptr && SysStringLen(doc) != 0) return std::u16string(doc, SysStringLen(doc));
  return name != nullptr ? std::u16string(name, SysStringLen(name)) : std::u16string();
}

// Only dispatch interfaces and interfaces flagged oleautomation or dual are written; each gets its
// name, both ProxyStubClsid keys pointing at kAutomationProxy, and a TypeLib key with the library
// id and Version. The first failing type ends the loop, leaving keys already written in place.
HRESULT RegisterInterfaces(ITypeLib* library, const ClassesRoot& root, const std::u16string& libid,
                           const std::u16string& version) {
  const UINT count = library->GetTypeInfoCount();
  for (UINT i = 0; i < count; ++i) {
    ITypeInfo* info = nullptr;
    if (FAILED(library->GetTypeInfo(i, &info))) return TYPE_E_REGISTRYACCESS;
    TYPEATTR* attr = nullptr;
    HRESULT hr = info->GetTypeAttr(&attr);
    if (SUCCEEDED(hr)) {
      const bool automation =
          attr->typekind == TKIND_DISPATCH ||
          (attr->typekind == TKIND_INTERFACE && (attr->wTypeFlags & (TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDUAL)) != 0);
      if (automation) {
        BSTR name = nullptr;
        info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
        const std::u16string key = u"Interface\\" + GuidText(attr->guid);
        const bool written = root.SetDefault(key, name != nullptr ? std::u16string(name, SysStringLen(name)) : u"") &&
                             root.SetDefault(key + u"\\ProxyStubClsid", kAutomationProxy) &&
                             root.SetDefault(key + u"\\ProxyStubClsid32", kAutomationProxy) &&
                             root.SetDefault(key + u"\\TypeLib", libid) &&
                             root.SetDefault(key + u"\\TypeLib", version, u"Version");
        SysFreeString(name);
        if (!written) hr = TYPE_E_REGISTRYACCESS;
      }
      info->ReleaseTypeAttr(attr);
    }
    info->Release();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT Register(ITypeLib* library, LPCOLESTR path, LPCOLESTR help_dir, bool per_user) {
  if (library == nullptr || path == nullptr) return E_INVALIDARG;
  const zplatform::registry::Batch batch;  // one write of the hive for all the keys
  TLIBATTR* attr = nullptr;
  if (HRESULT hr = library->GetLibAttr(&attr); FAILED(hr)) return hr;
  // The attributes are copied because attr is no longer valid after ReleaseTLibAttr.
  const TLIBATTR lib = *attr;
  library->ReleaseTLibAttr(attr);
  const char16_t* system = SystemName(lib.syskind);
  if (system == nullptr) return E_INVALIDARG;
  BSTR name = nullptr;
  BSTR doc = nullptr;
  library->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
  const std::u16string description = Description(name, doc);
  SysFreeString(name);
  SysFreeString(doc);

  const ClassesRoot root(per_user);
  const std::u16string libid = GuidText(lib.guid);
  const std::u16string version = VersionText(lib.wMajorVerNum, lib.wMinorVerNum);
  // Example: version 1.0 and lcid 0 give TypeLib\{libid}\1.0, with the path stored under its
  // 0\win32 subkey beside FLAGS and HELPDIR.
  const std::u16string key = u"TypeLib\\" + libid + u"\\" + version;
  // The writes run in order and stop at the first that fails.
  const bool written =
      root.SetDefault(key, description) && root.SetDefault(key + u"\\" + Hex(lib.lcid) + u"\\" + system, path) &&
      root.SetDefault(key + u"\\FLAGS", Hex(lib.wLibFlags)) &&
      root.SetDefault(key + u"\\HELPDIR", help_dir != nullptr ? std::u16string(help_dir) : std::u16string());
  if (!written) return TYPE_E_REGISTRYACCESS;
  return RegisterInterfaces(library, root, libid, version);
}

HRESULT Unregister(REFGUID libID, WORD major, WORD minor, LCID lcid, SYSKIND syskind, bool per_user) {
  const zplatform::registry::Batch batch;  // one write of the hive for all the keys
  const char16_t* system = SystemName(syskind);
  if (system == nullptr) return E_INVALIDARG;
  const ClassesRoot root(per_user);
  const std::u16string libid = GuidText(libID);
  const std::u16string version = VersionText(major, minor);
  const std::u16string library_key = u"TypeLib\\" + libid;
  const std::u16string version_key = library_key + u"\\" + version;
  const std::u16string lcid_key = version_key + u"\\" + Hex(lcid);
  // Nothing is deleted unless this exact library, version, locale and system were registered.
  if (!root.Exists(lcid_key + u"\\" + system)) return TYPE_E_REGISTRYACCESS;

  // The interfaces that this library and version registered.
  for (const std::u16string& iid : root.SubKeys(u"Interface")) {
    const std::u16string key = u"Interface\\" + iid;
    std::u16string owner;
    std::u16string owner_version;
    if (root.ReadDefault(key + u"\\TypeLib", owner) && SameGuid(owner, libID) &&
        root.ReadDefault(key + u"\\TypeLib", owner_version, u"Version") && owner_version == version) {
      if (!root.DeleteTree(key)) return TYPE_E_REGISTRYACCESS;
    }
  }

  // Pruning climbs from the system key up to the library key; each level is tried only when the
  // level below was deleted, and any failed delete makes the result TYPE_E_REGISTRYACCESS.
  bool deleted = root.DeleteTree(lcid_key + u"\\" + system);
  if (deleted && root.SubKeys(lcid_key).empty()) deleted = root.DeleteTree(lcid_key);
  // The version goes when no locale of it is left (FLAGS and HELPDIR do not count).
  if (deleted) {
    bool other_locale = false;
    for (const std::u16string& sub : root.SubKeys(version_key)) {
      std::u16string upper;
      // ASCII letters are uppercased so flags or Helpdir match in any case.
      for (char16_t c : sub) upper.push_back(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
      if (upper != u"FLAGS" && upper != u"HELPDIR") other_locale = true;
    }
    if (!other_locale) deleted = root.DeleteTree(version_key);
  }
  if (deleted && root.SubKeys(library_key).empty()) deleted = root.DeleteTree(library_key);
  return deleted ? S_OK : TYPE_E_REGISTRYACCESS;
}

}  // namespace

// Building strings while registering can throw std::bad_alloc; each entry point turns that, and
// only that, into E_OUTOFMEMORY.
HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
  try {
    return Register(ptlib, szFullPath, szHelpDir, false);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// The ForUser variants pass true, so every key goes under HKEY_CURRENT_USER\Software\Classes.
HRESULT RegisterTypeLibForUser(ITypeLib* ptlib, OLECHAR* szFullPath, OLECHAR* szHelpDir) {
  try {
    return Register(ptlib, szFullPath, szHelpDir, true);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind) {
  try {
    return Unregister(libID, wVerMajor, wVerMinor, lcid, syskind, false);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT UnRegisterTypeLibForUser(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind) {
  try {
    return Unregister(libID, wVerMajor, wVerMinor, lcid, syskind, true);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
