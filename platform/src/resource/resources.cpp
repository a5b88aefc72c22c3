// Resource tables of the loaded modules, keyed by the loader's record of
// each module so that a module handle (dlopen) and an address inside the
// module lead to the same table.

#include "platform/resources.h"

#include <dlfcn.h>
#include <link.h>

#include <mutex>
#include <optional>
#include <vector>

#include "../system/utf16.h"

namespace {

// One registered table per module, keyed by the loader's link_map record for that module rather
// than by any handle value.
struct ModuleTable {
  const link_map* module;
  const ZPLATFORM_RESOURCE* table;
  SIZE_T count;
};

// Guards Tables(); registering, unregistering and every lookup take it, so a table cannot be
// swapped while FindResourceW walks it.
std::mutex tables_mutex;
std::vector<ModuleTable>& Tables() {
  static auto* tables = new std::vector<ModuleTable>();  // modules may unload during exit
  return *tables;
}

// dladdr1 with RTLD_DL_LINKMAP yields the link_map of the object containing the address; an
// address in no loaded object gives nullptr.
const link_map* ModuleOfAddress(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) return nullptr;
  return map;
}

// A null handle means the main program: dlopen(nullptr) returns its handle, which is closed again
// once its link_map has been read.
const link_map* ModuleOfHandle(HMODULE module) {
  void* handle = module;
  void* program = nullptr;
  if (handle == nullptr) handle = program = ::dlopen(nullptr, RTLD_NOW);
  link_map* map = nullptr;
  if (handle == nullptr || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) map = nullptr;
  if (program != nullptr) ::dlclose(program);
  return map;
}

// Folds only ASCII a-z, so text names differing in case outside that range do not match.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// A resource name or type as a value: an integer id, or an upper-cased text.
struct Identifier {
  std::optional<WORD> id;
  std::u16string text;

  // Ids compare by value; text is compared only when neither side has an id.
  bool operator==(const Identifier& other) const { return id == other.id && (id || text == other.text); }
};

// Null gives nullopt, an integer resource gives its id, and "#" followed only by decimal digits up
// to 65535 gives that id; anything else becomes upper-cased text. "#12" thus equals integer 12,
// while "#70000" passes 0xFFFF at its last digit and stays the text "#70000".
std::optional<Identifier> Identify(LPCWSTR name) {
  if (name == nullptr) return std::nullopt;
  if (IS_INTRESOURCE(name)) return Identifier{static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)), {}};
  std::u16string text(name, zplatform::Utf16Length(name));
  if (text.size() > 1 && text[0] == u'#') {
    unsigned long value = 0;
    bool digits = true;
    for (std::size_t i = 1; i < text.size() && digits; ++i) {
      if (text[i] < u'0' || text[i] > u'9')
        digits = false;
      else
        value = value * 10 + (text[i] - u'0');
      if (value > 0xFFFF) digits = false;
    }
    if (digits) return Identifier{static_cast<WORD>(value), {}};
  }
  for (auto& c : text) c = Upper(c);
  return Identifier{std::nullopt, std::move(text)};
}

}  // namespace

// A module registered again has its table and count replaced in place; a null table is accepted
// only with count 0.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI ZPlatformRegisterResources(const void* module_address,
                                                                        const ZPLATFORM_RESOURCE* table, SIZE_T count) {
  const link_map* module = ModuleOfAddress(module_address);
  if (module == nullptr || (table == nullptr && count != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(tables_mutex);
  for (auto& entry : Tables()) {
    if (entry.module == module) {
      entry.table = table;
      entry.count = count;
      return TRUE;
    }
  }
  Tables().push_back(ModuleTable{module, table, count});
  return TRUE;
}

// An address in no loaded module maps to nullptr, which no entry holds, so the call does nothing.
ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI ZPlatformUnregisterResources(const void* module_address) {
  const link_map* module = ModuleOfAddress(module_address);
  std::lock_guard lock(tables_mutex);
  auto& tables = Tables();
  for (auto it = tables.begin(); it != tables.end(); ++it) {
    if (it->module == module) {
      tables.erase(it);
      return;
    }
  }
}

// Returns the first entry in table order whose type and name both match. A missing type and a
// missing name set different errors, and a module with no table sets
// ERROR_RESOURCE_DATA_NOT_FOUND.
ZPLATFORM_EXTERN_C ZPLATFORM_API HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  const auto name = Identify(lpName);
  const auto type = Identify(lpType);
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const link_map* module = ModuleOfHandle(hModule);
  std::lock_guard lock(tables_mutex);
  for (const auto& entry : Tables()) {
    if (entry.module != module || module == nullptr) continue;
    bool type_seen = false;
    for (SIZE_T i = 0; i < entry.count; ++i) {
      const ZPLATFORM_RESOURCE& resource = entry.table[i];
      if (!(Identify(resource.type) == type)) continue;
      type_seen = true;
      if (Identify(resource.name) == name) return const_cast<ZPLATFORM_RESOURCE*>(&resource);
    }
    // Only the module's own entry is searched, so the function ends here without looking at the
    // other modules.
    SetLastError(type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return nullptr;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo) {
  if (hResInfo == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The resource handle is the table entry itself; the module argument is ignored.
  return const_cast<void*>(static_cast<const ZPLATFORM_RESOURCE*>(hResInfo)->data);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo) {
  if (hResInfo == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<const ZPLATFORM_RESOURCE*>(hResInfo)->size;
}

// Resource data is the entry's data pointer, so locking hands it back unchanged.
ZPLATFORM_EXTERN_C ZPLATFORM_API LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

// Resources are never freed: the call does nothing and returns FALSE.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }
