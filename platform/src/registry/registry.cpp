/*
 * Implements the Win32 registry calls over the hive files. A handle is a heap KeyObject whose
 * address is the HKEY, recorded in a live set so that closed or foreign handles can be rejected.
 * Each call resolves the handle to a copy, joins the sub-key onto its path, and maps the root to
 * candidate locations. Reads go through View on each candidate in turn, so the classes root merges
 * the user's Software\Classes over the machine's. Writes go through Update, which locks the chosen
 * hive, alters a copy and saves it only when the change reports something changed.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_set>

#include "../system/environment.h"
#include "../system/utf16.h"
#include "hive.h"
#include "platform/win_error.h"
#include "platform/winreg.h"

namespace zplatform::registry {

namespace {

// ClassesRoot is the only root spread over two hives; every other root maps to one hive through
// HiveOf.
enum class Root { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// What a key handle stands for. A handle holds no data of the hive: every
// call reads the hive file again, so that the changes of other processes show.
struct KeyObject {
  Root root = Root::LocalMachine;
  std::u16string path;  // below the root; below Software\Classes for the classes root
  // The rights asked for at open; of these, only KEY_SET_VALUE and KEY_CREATE_SUB_KEY are ever
  // checked here. Predefined roots always carry KEY_ALL_ACCESS.
  REGSAM access = KEY_ALL_ACCESS;
};

// A concrete key: a path in one hive.
struct Location {
  HiveId hive;
  std::u16string path;
};

// Guards only the set of live handles. Resolve copies a KeyObject out under it, so a call keeps
// working on its copy even if another thread closes the handle meanwhile.
std::mutex handles_mutex;
std::unordered_set<KeyObject*>& LiveHandles() {
  // Never freed, so handle calls stay usable from exit handlers, as with the hive readings.
  static auto* handles = new std::unordered_set<KeyObject*>();  // lives as long as the process
  return *handles;
}

// Predefined roots are matched by value; they are never in the live set, are never allocated and
// are never freed.
std::optional<Root> PredefinedRoot(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return Root::ClassesRoot;
  if (key == HKEY_CURRENT_USER) return Root::CurrentUser;
  if (key == HKEY_LOCAL_MACHINE) return Root::LocalMachine;
  if (key == HKEY_USERS) return Root::Users;
  if (key == HKEY_CURRENT_CONFIG) return Root::CurrentConfig;
  return std::nullopt;
}

// Answers a copy, not the handle itself; an unknown or already closed handle gives nullopt, which
// callers turn into ERROR_INVALID_HANDLE.
std::optional<KeyObject> Resolve(HKEY key) {
  if (const auto root = PredefinedRoot(key)) return KeyObject{*root, {}, KEY_ALL_ACCESS};
  std::lock_guard lock(handles_mutex);
  auto* object = static_cast<KeyObject*>(key);
  if (LiveHandles().count(object) == 0) return std::nullopt;
  return *object;
}

// The KeyObject's address itself is the HKEY handed out; only RegCloseKey deletes it.
HKEY NewHandle(KeyObject object) {
  auto* handle = new KeyObject(std::move(object));
  std::lock_guard lock(handles_mutex);
  LiveHandles().insert(handle);
  return handle;
}

// ClassesRoot falls to the machine hive here, but Candidates never asks HiveOf for it.
HiveId HiveOf(Root root) {
  switch (root) {
    case Root::CurrentUser:
      return HiveId::CurrentUser;
    case Root::Users:
      return HiveId::Users;
    case Root::CurrentConfig:
      return HiveId::CurrentConfig;
    default:
      return HiveId::LocalMachine;
  }
}

// Examples: Join("Software", "") is "Software", Join("", "A") is "A", Join("A", "B\\C") is
// "A\\B\\C".
std::u16string Join(std::u16string_view base, std::u16string_view sub) {
  if (base.empty()) return std::u16string(sub);
  if (sub.empty()) return std::u16string(base);
  std::u16string path(base);
  path.push_back(u'\\');
  path.append(sub);
  return path;
}

// A sub-key path as given: components between backslashes, none empty; one
// trailing backslash is allowed.
std::optional<std::u16string> SubKey(LPCWSTR text) {
  // A null sub-key means the key itself, the same as "" or a lone "\\". Example: "A\\B\\" becomes
  // "A\\B", while "\\A" or "A\\\\B" gives nullopt and so ERROR_BAD_PATHNAME.
  if (text == nullptr) return std::u16string();
  std::u16string path(text, Utf16Length(text));
  if (!path.empty() && path.back() == u'\\') path.pop_back();
  if (path.empty()) return path;
  if (path.front() == u'\\' || path.find(u"\\\\") != std::u16string::npos) return std::nullopt;
  return path;
}

// A null name is the key's default value, whose name is empty.
std::u16string Name(LPCWSTR text) { return text == nullptr ? std::u16string() : std::u16string(text, Utf16Length(text)); }

// The places a key of a root can live, the preferred one first.
std::vector<Location> Candidates(Root root, std::u16string_view path) {
  // Example: ClassesRoot with "CLSID" gives CurrentUser then LocalMachine, each at
  // Software\Classes\CLSID; the user's copy is the preferred one.
  if (root != Root::ClassesRoot) return {Location{HiveOf(root), std::u16string(path)}};
  const std::u16string classes = Join(u"Software\\Classes", path);
  return {Location{HiveId::CurrentUser, classes}, Location{HiveId::LocalMachine, classes}};
}

// The first candidate where the key exists, or none (the status tells a damaged hive).
LSTATUS FindExisting(Root root, std::u16string_view path, std::optional<Location>& found) {
  found.reset();
  // Each candidate is viewed separately, so one damaged hive fails the whole lookup even when an
  // earlier candidate might have held the key.
  for (auto& location : Candidates(root, path)) {
    std::shared_ptr<const Hive> view;
    if (const LSTATUS status = View(location.hive, view); status != ERROR_SUCCESS) return status;
    const Hive& hive = *view;
    if (hive.Find(location.path) != nullptr) {
      found = std::move(location);
      return ERROR_SUCCESS;
    }
  }
  // Not finding the key is not an error: success with `found` left empty.
  return ERROR_SUCCESS;
}

// Where a new key goes: for the classes root, into the hive that holds its
// nearest existing parent, the machine's classes when none does.
LSTATUS CreationLocation(Root root, std::u16string_view path, Location& location) {
  // The machine hive is the default; the loop checks parents only, nearest first, and never the
  // key itself.
  const auto candidates = Candidates(root, path);
  location = candidates.back();
  if (candidates.size() == 1) return ERROR_SUCCESS;
  // Example: for "CLSID\\{x}\\Inproc" it checks "CLSID\\{x}", then "CLSID"; if the user hive holds
  // "CLSID\\{x}", the new key goes to CurrentUser.
  for (auto parent = path; !parent.empty();) {
    const auto slash = parent.rfind(u'\\');
    parent = slash == std::u16string_view::npos ? std::u16string_view() : parent.substr(0, slash);
    // A top-level key has no parent to consult, so it goes to the machine hive.
    if (parent.empty()) break;
    std::optional<Location> found;
    if (const LSTATUS status = FindExisting(root, parent, found); status != ERROR_SUCCESS) return status;
    if (found) {
      location.hive = found->hive;
      return ERROR_SUCCESS;
    }
  }
  return ERROR_SUCCESS;
}

// The key a change of `object` goes to: where it exists, else (for a root
// itself, which always exists) the last candidate, created on the way.
LSTATUS WritableLocation(const KeyObject& object, Location& location) {
  std::optional<Location> found;
  if (const LSTATUS status = FindExisting(object.root, object.path, found); status != ERROR_SUCCESS) return status;
  if (found) {
    location = *found;
    return ERROR_SUCCESS;
  }
  // The handle's key was deleted after the handle was opened.
  if (!object.path.empty()) return ERROR_KEY_DELETED;
  // A root with no key yet: for the classes root this is the machine's Software\Classes, which
  // ChangeKey creates.
  location = Candidates(object.root, object.path).back();
  return ERROR_SUCCESS;
}

// The key is looked up again inside Update, under the hive's lock, since the hive may have changed
// after the location was chosen.
LSTATUS ChangeKey(const Location& location, const std::function<LSTATUS(Key& key, bool& changed)>& change) {
  return Update(location.hive, [&](Hive& hive, bool& changed) -> LSTATUS {
    Key* key = hive.Find(location.path);
    if (key == nullptr) {
      // Only a root's own key is made on demand (the classes root's Software\Classes).
      if (location.path != u"Software\\Classes" && !location.path.empty()) return ERROR_KEY_DELETED;
      bool created = false;
      key = &hive.Create(location.path, created);
      // Creating Software\Classes alone is enough to make Update save, even if the change itself
      // alters nothing.
      changed = created;
    }
    // The change may only set `changed`; it must not clear the mark made by creating the key.
    return change(*key, changed);
  });
}

// A value as the merged view answers it.
LSTATUS ReadValue(const KeyObject& object, std::u16string_view name, Value& value) {
  // A root counts as seen even with no key in any hive, so a missing value there is
  // ERROR_FILE_NOT_FOUND rather than ERROR_KEY_DELETED.
  bool key_seen = object.path.empty();
  for (const auto& location : Candidates(object.root, object.path)) {
    std::shared_ptr<const Hive> view;
    if (const LSTATUS status = View(location.hive, view); status != ERROR_SUCCESS) return status;
    const Hive& hive = *view;
    const Key* key = hive.Find(location.path);
    if (key == nullptr) continue;
    key_seen = true;
    // The first hive holding the value wins, so a user value hides a machine value of the same
    // folded name.
    if (const Value* found = key->FindValue(name)) {
      value = *found;
      return ERROR_SUCCESS;
    }
  }
  // ERROR_KEY_DELETED only when no candidate holds the key at all.
  return key_seen ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

// The sub-key names and the values of a key as the merged view lists them.
LSTATUS ReadKey(const KeyObject& object, std::vector<std::u16string>& children, std::vector<Value>& values) {
  bool key_seen = object.path.empty();
  // By folded name: the first hive's spelling wins, and a key listed by index
  // costs no more than one pass over its children.
  std::map<std::u16string, std::u16string> named;
  std::set<std::u16string> value_names;
  for (const auto& location : Candidates(object.root, object.path)) {
    std::shared_ptr<const Hive> view;
    if (const LSTATUS status = View(location.hive, view); status != ERROR_SUCCESS) return status;
    const Hive& hive = *view;
    const Key* key = hive.Find(location.path);
    if (key == nullptr) continue;
    key_seen = true;
    for (const Key* child : hive.Children(location.path)) {
      const auto slash = child->path.rfind(u'\\');
      std::u16string leaf = slash == std::u16string::npos ? child->path : child->path.substr(slash + 1);
      // try_emplace keeps the first hive's spelling; a later hive's child with the same folded
      // name adds nothing.
      named.try_emplace(Fold(leaf), std::move(leaf));
    }
    for (const auto& value : key->values)
      if (value_names.insert(Fold(value.name)).second) values.push_back(value);
  }
  if (!key_seen) return ERROR_KEY_DELETED;
  children.reserve(named.size());
  // Children come out in folded-name order, since the map is sorted by folded key.
  for (auto& entry : named) children.push_back(std::move(entry.second));
  return ERROR_SUCCESS;
}

// False when the key already stores exactly this value: setting a value to
// what it is costs no write of the hive.
bool SetValue(Key& key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size) {
  // A synthetic value or key is always rewritten even when equal, so that setting it makes it
  // stored and the save writes it to the file.
  Value* value = key.FindValue(name);
  if (value != nullptr && !value->synthetic && !key.synthetic && value->type == type &&
      value->data.size() == size && (size == 0 || std::memcmp(value->data.data(), data, size) == 0))
    return false;
  // A new value is appended, so value enumeration keeps the order values were first set.
  if (value == nullptr) {
    key.values.emplace_back();
    value = &key.values.back();
    value->name = std::u16string(name);
  }
  value->type = type;
  value->data.assign(data, data + size);
  value->synthetic = false;
  key.synthetic = false;
  return true;
}

// Copies stored bytes out as RegQueryValueExW does.
LSTATUS CopyOut(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD size) {
  const auto needed = static_cast<DWORD>(data.size());
  // No buffer: only the needed size is reported, and success.
  if (buffer == nullptr) {
    if (size != nullptr) *size = needed;
    return ERROR_SUCCESS;
  }
  // Callers have already rejected a buffer without a size pointer, so `size` is non-null here; on
  // ERROR_MORE_DATA nothing is copied.
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  *size = needed;
  return ERROR_SUCCESS;
}

// Reads little-endian pairs; an odd trailing byte is dropped. Example: bytes 41 00 42 give the
// single unit "A".
std::u16string UnitsOf(const std::vector<BYTE>& data) {
  std::u16string text(data.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return text;
}

// The inverse of UnitsOf; no terminator is added here.
std::vector<BYTE> BytesOf(std::u16string_view text) {
  std::vector<BYTE> data(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    data[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
    data[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
  }
  return data;
}

// 0 stands for a type with no RRF_RT flag, which RegGetValueW accepts only under RRF_RT_ANY.
DWORD TypeFlag(DWORD type) {
  switch (type) {
    case REG_NONE:
      return RRF_RT_REG_NONE;
    case REG_SZ:
      return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ:
      return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY:
      return RRF_RT_REG_BINARY;
    case REG_DWORD:
      return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ:
      return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD:
      return RRF_RT_REG_QWORD;
    default:
      return 0;
  }
}

// `length` counts characters: it must leave room for the NUL on input and excludes it on success.
// Example: "Abc" needs at least 4 and gets 3 back; on ERROR_MORE_DATA it is left unchanged.
LSTATUS CopyName(std::u16string_view name, LPWSTR buffer, LPDWORD length) {
  if (buffer == nullptr || length == nullptr) return ERROR_INVALID_PARAMETER;
  if (*length < name.size() + 1) {
    return ERROR_MORE_DATA;
  }
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = u'\0';
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LSTATUS DeleteKey(HKEY hKey, LPCWSTR lpSubKey, bool tree) {
  const auto object = Resolve(hKey);
  if (!object) return ERROR_INVALID_HANDLE;
  const auto sub = SubKey(lpSubKey);
  if (!sub) return ERROR_BAD_PATHNAME;
  const std::u16string path = Join(object->path, *sub);
  // Without a sub-key the tree deletion empties the key and keeps it.
  const bool keep_key = tree && lpSubKey == nullptr;
  if (path.empty() && !keep_key) return ERROR_ACCESS_DENIED;  // a root is never deleted
  std::optional<Location> location;
  if (const LSTATUS status = FindExisting(object->root, path, location); status != ERROR_SUCCESS) return status;
  if (!location) {
    // The classes root with no Software\Classes in either hive.
    if (path.empty()) return ERROR_SUCCESS;  // an empty root: nothing to delete
    // An empty sub-key means the handle's own key vanished; otherwise the named sub-key was never
    // there.
    return sub->empty() ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
  }
  // Only the hive where the key was first found is changed; for the classes root a machine key of
  // the same path stays and then shows through.
  return Update(location->hive, [&](Hive& hive, bool& changed) -> LSTATUS {
    Key* key = hive.Find(location->path);
    // Deleted by someone else between the lookup and taking the lock.
    if (key == nullptr) return ERROR_FILE_NOT_FOUND;
    if (keep_key) {
      for (const Key* child : hive.Children(location->path)) {
        // The path is copied first because EraseTree destroys the child's node, and with it the
        // string it would be reading; sibling pointers stay valid as map erasure removes only the
        // erased nodes.
        const std::u16string child_path = child->path;
        hive.EraseTree(child_path);
      }
      key = hive.Find(location->path);
      key->values.clear();
    } else {
      // A plain delete refuses a key that still has sub-keys in this hive.
      if (!tree && !hive.Children(location->path).empty()) return ERROR_ACCESS_DENIED;
      hive.EraseTree(location->path);
    }
    changed = true;
    return ERROR_SUCCESS;
  });
}

}  // namespace

}  // namespace zplatform::registry

using namespace zplatform::registry;

ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*ulOptions*/,
                                                             REGSAM samDesired, PHKEY phkResult) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  const auto object = Resolve(hKey);
  if (!object) return ERROR_INVALID_HANDLE;
  const auto sub = SubKey(lpSubKey);
  if (!sub) return ERROR_BAD_PATHNAME;
  const std::u16string path = Join(object->path, *sub);
  // An empty path is a root, which always opens, even with no key in any hive.
  if (!path.empty()) {
    std::optional<Location> found;
    if (const LSTATUS status = FindExisting(object->root, path, found); status != ERROR_SUCCESS) return status;
    if (!found) {
      // An empty sub-key means the handle's own key is gone.
      if (sub->empty()) return ERROR_KEY_DELETED;
      return ERROR_FILE_NOT_FOUND;
    }
  }
  *phkResult = NewHandle(KeyObject{object->root, path, samDesired});
  return ERROR_SUCCESS;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*Reserved*/,
                                                               LPWSTR /*lpClass*/, DWORD /*dwOptions*/,
                                                               REGSAM samDesired,
                                                               const LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                                                               PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  const auto object = Resolve(hKey);
  if (!object) return ERROR_INVALID_HANDLE;
  const auto sub = SubKey(lpSubKey);
  if (!sub) return ERROR_BAD_PATHNAME;
  const std::u16string path = Join(object->path, *sub);

  // A key found in any candidate is only opened, never created again in another hive.
  std::optional<Location> existing;
  if (const LSTATUS status = FindExisting(object->root, path, existing); status != ERROR_SUCCESS) return status;
  bool created = false;
  if (!existing && !path.empty()) {
    // Creating below a handle requires the handle's own key to still exist.
    if (!object->path.empty()) {
      std::optional<Location> parent;
      if (const LSTATUS status = FindExisting(object->root, object->path, parent); status != ERROR_SUCCESS)
        return status;
      if (!parent) return ERROR_KEY_DELETED;
    }
    Location target;
    if (const LSTATUS status = CreationLocation(object->root, path, target); status != ERROR_SUCCESS) return status;
    const LSTATUS status = Update(target.hive, [&](Hive& hive, bool& changed) -> LSTATUS {
      const Key* before = hive.Find(target.path);
      // KEY_CREATE_SUB_KEY of the parent handle is checked only when the key is really new in this
      // hive.
      if (before == nullptr && (object->access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
      // Create turns a synthetic key into a stored one, and that must count as a change so the
      // save writes it.
      const bool was_synthetic = before != nullptr && before->synthetic;
      hive.Create(target.path, created);
      changed = created || was_synthetic;
      return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) return status;
  }
  // `created` is set by Create inside the update, so it stays false if the key appeared under the
  // lock before creation.
  if (lpdwDisposition != nullptr) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *phkResult = NewHandle(KeyObject{object->root, path, samDesired});
  return ERROR_SUCCESS;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  // Closing a predefined root always succeeds and does nothing.
  if (PredefinedRoot(hKey)) return ERROR_SUCCESS;
  auto* object = static_cast<KeyObject*>(hKey);
  {
    std::lock_guard lock(handles_mutex);
    // A second close of the same handle finds nothing to erase and answers ERROR_INVALID_HANDLE.
    if (LiveHandles().erase(object) == 0) return ERROR_INVALID_HANDLE;
  }
  // Freed outside the lock; other calls hold only copies made by Resolve, never this object.
  delete object;
  return ERROR_SUCCESS;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved,
                                                                LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  // A data buffer without a size pointer is rejected before any lookup.
  if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) return ERROR_INVALID_PARAMETER;
  const auto object = Resolve(hKey);
  if (!object) return ERROR_INVALID_HANDLE;
  Value value;
  if (const LSTATUS status = ReadValue(*object, Name(lpValueName), value); status != ERROR_SUCCESS) return status;
  if (lpType != nullptr) *lpType = value.type;
  return CopyOut(value.data, lpData, lpcbData);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue,
                                                            DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                                                            LPDWORD pcbData) {
  const DWORD types = dwFlags & RRF_RT_ANY;
  // REG_EXPAND_SZ asked for on its own needs RRF_NOEXPAND, since expanding turns the value into
  // REG_SZ; RRF_RT_ANY is always allowed.
  if (types == 0 || (pvData != nullptr && pcbData == nullptr) ||
      (types != RRF_RT_ANY && (types & RRF_RT_REG_EXPAND_SZ) != 0 && (dwFlags & RRF_NOEXPAND) == 0))
    return ERROR_INVALID_PARAMETER;
  // With RRF_ZEROONFAILURE a failure leaves the caller's whole buffer zeroed.
  const DWORD buffer_size = pvData != nullptr ? *pcbData : 0;
  const auto zero_on_failure = [&](LSTATUS status) {
    if (status != ERROR_SUCCESS && (dwFlags & RRF_ZEROONFAILURE) != 0 && pvData != nullptr)
      std::memset(pvData, 0, buffer_size);
    return status;
  };

  // A copy, so joining the sub-key onto its path leaves the handle itself untouched.
  auto object = Resolve(hkey);
  if (!object) return zero_on_failure(ERROR_INVALID_HANDLE);
  const auto sub = SubKey(lpSubKey);
  if (!sub) return zero_on_failure(ERROR_BAD_PATHNAME);
  object->path = Join(object->path, *sub);
  if (!sub->empty()) {
    std::optional<Location> found;
    if (const LSTATUS status = FindExisting(object->root, object->path, found); status != ERROR_SUCCESS)
      return zero_on_failure(status);
    // A named sub-key that exists in no candidate is ERROR_FILE_NOT_FOUND, not ERROR_KEY_DELETED.
    if (!found) return zero_on_failure(ERROR_FILE_NOT_FOUND);
  }
  Value value;
  if (const LSTATUS status = ReadValue(*object, Name(lpValue), value); status != ERROR_SUCCESS)
    return zero_on_failure(status);

  // Only the text before the first NUL is expanded; the terminator is added back by the string
  // step below, and the type reported becomes REG_SZ.
  if (value.type == REG_EXPAND_SZ && (dwFlags & RRF_NOEXPAND) == 0) {
    std::u16string text = UnitsOf(value.data);
    if (const auto end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
    value.data = BytesOf(zplatform::ExpandEnvironmentText(text));
    value.type = REG_SZ;
  }
  const DWORD flag = TypeFlag(value.type);
  if ((flag == 0 && types != RRF_RT_ANY) || (flag != 0 && (types & flag) == 0))
    return zero_on_failure(ERROR_UNSUPPORTED_TYPE);
  const std::size_t size = value.data.size();
  // RRF_RT_DWORD and RRF_RT_QWORD also admit REG_BINARY, but only when it has exactly 4 or 8
  // bytes.
  if ((value.type == REG_DWORD && size != 4) || (value.type == REG_QWORD && size != 8) ||
      (value.type == REG_BINARY && types == RRF_RT_DWORD && size != 4) ||
      (value.type == REG_BINARY && types == RRF_RT_QWORD && size != 8))
    return zero_on_failure(ERROR_DATATYPE_MISMATCH);

  // Strings come back terminated: one NUL for a string, two for a list.
  if (value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ) {
    std::u16string text = UnitsOf(value.data);
    const std::size_t needed = value.type == REG_MULTI_SZ ? 2 : 1;
    // Counts up to `needed` NULs already at the end. Example: REG_SZ "ab" gets one NUL appended,
    // and REG_MULTI_SZ "a\0" gets one more.
    std::size_t trailing = 0;
    while (trailing < text.size() && trailing < needed && text[text.size() - 1 - trailing] == u'\0') ++trailing;
    // A list holding only one NUL is taken as already terminated and left as it is.
    if (value.type == REG_MULTI_SZ && text.size() == 1 && trailing == 1) trailing = 2;  // an empty list
    text.append(needed - trailing, u'\0');
    value.data = BytesOf(text);
  }
  if (pdwType != nullptr) *pdwType = value.type;
  if (pvData == nullptr) {
    // A size query reports the size with the terminators added.
    if (pcbData != nullptr) *pcbData = static_cast<DWORD>(value.data.size());
    return ERROR_SUCCESS;
  }
  // ERROR_MORE_DATA from CopyOut is a failure too and zeroes the buffer under RRF_ZEROONFAILURE.
  return zero_on_failure(CopyOut(value.data, static_cast<LPBYTE>(pvData), pcbData));
}

ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD /*Reserved*/,
                                                              DWORD dwType, const BYTE* lpData, DWORD cbData) {
  // Null data is accepted only with a zero size, which sets an empty value.
  if (lpData == nullptr && cbData != 0) return ERROR_NOACCESS;
  const auto object = Resolve(hKey);
  if (!object) return ERROR_INVALID_HANDLE;
  if ((object->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  Location location;
  // For the classes root the value goes to the hive where the key is first found, user before
  // machine.
  if (const LSTATUS status = WritableLocation(*object, location); status != ERROR_SUCCESS) return status;
  const std::u16string name = Name(lpValueName);
  return ChangeKey(location, [&](Key& key, bool& changed) {
    if (SetValue(key, name, dwType, lpData, cbData)) changed = true;
    return ERROR_SUCCESS;
  });
}

ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  const auto object = Resolve(hKey);
  if (!object) return ERROR_INVALID_HANDLE;
  if ((object->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  const std::u16string name = Name(lpValueName);
  bool key_seen = object->path.empty();
  // Each candidate gets its own Update with its own lock; the loop stops at the first hive that
  // held the value, so a same-named machine value may then show through.
  for (const auto& location : Candidates(object->root, object->path)) {
    bool found = false;
    const LSTATUS status = Update(location.hive, [&](Hive& hive, bool& changed) -> LSTATUS {
      Key* key = hive.Find(location.path);
      if (key == nullptr) return ERROR_SUCCESS;
      key_seen = true;
      const Value* value = key->FindValue(name);
      if (value == nullptr) return ERROR_SUCCESS;
      found = true;
      // Removing a synthetic value alters nothing stored, so the file is not written.
      changed = !value->synthetic;
      // The position comes from the pointer's offset into the vector's data.
      key->values.erase(key->values.begin() + (value - key->values.data()));
      return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) return status;
    if (found) return ERROR_SUCCESS;
  }
  return key_seen ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  // Unlike RegDeleteTreeW, a null sub-key is refused rather than meaning the key itself.
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  return DeleteKey(hKey, lpSubKey, false);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM /*samDesired*/,
                                                               DWORD /*Reserved*/) {
  // samDesired and Reserved are ignored; this is a plain delete.
  return RegDeleteKeyW(hKey, lpSubKey);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  // A tree delete; with a null sub-key it empties the key and keeps it.
  return DeleteKey(hKey, lpSubKey, true);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName,
                                                             LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                                                             LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (lpReserved != nullptr) return ERROR_INVALID_PARAMETER;
  const auto object = Resolve(hKey);
  if (!object) return ERROR_INVALID_HANDLE;
  std::vector<std::u16string> children;
  std::vector<Value> values;
  // The whole merged listing is rebuilt on each call, so enumerating n keys by index reads the
  // hives n times.
  if (const LSTATUS status = ReadKey(*object, children, values); status != ERROR_SUCCESS) return status;
  if (dwIndex >= children.size()) return ERROR_NO_MORE_ITEMS;
  if (const LSTATUS status = CopyName(children[dwIndex], lpName, lpcchName); status != ERROR_SUCCESS) return status;
  // No class names are stored: an empty class and a zero write time are answered.
  if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) lpClass[0] = u'\0';
  if (lpcchClass != nullptr) *lpcchClass = 0;
  if (lpftLastWriteTime != nullptr) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName,
                                                             LPDWORD lpcchValueName, LPDWORD lpReserved,
                                                             LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) return ERROR_INVALID_PARAMETER;
  const auto object = Resolve(hKey);
  if (!object) return ERROR_INVALID_HANDLE;
  std::vector<std::u16string> children;
  std::vector<Value> values;
  if (const LSTATUS status = ReadKey(*object, children, values); status != ERROR_SUCCESS) return status;
  // Indexes count the merged, de-duplicated values, user hive first.
  if (dwIndex >= values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& value = values[dwIndex];
  if (const LSTATUS status = CopyName(value.name, lpValueName, lpcchValueName); status != ERROR_SUCCESS)
    return status;
  if (lpType != nullptr) *lpType = value.type;
  return CopyOut(value.data, lpData, lpcbData);
}
