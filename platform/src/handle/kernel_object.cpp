/*
 * Keeps the process-wide map from HANDLE to the object it stands for, under one mutex.
 * RegisterHandle adds an object, LookupKernelObject hands out a shared reference, and CloseHandle
 * removes the entry, so an object outlives its handle while any looked-up reference remains.
 */
#include "kernel_object.h"

#include <mutex>
#include <unordered_map>

#include "platform/handleapi.h"
#include "platform/win_error.h"

namespace zplatform {
namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> objects;
};

// Never destroyed: handles may be closed from static destructors.
HandleTable& Table() {
  static HandleTable* table = new HandleTable;
  return *table;
}

}  // namespace

HANDLE RegisterHandle(std::unique_ptr<KernelObject> object) {
  // The handle is the object's address, unique for as long as the object is alive.
  HANDLE handle = object.get();
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  table.objects.emplace(handle, std::shared_ptr<KernelObject>(std::move(object)));
  return handle;
}

std::shared_ptr<KernelObject> LookupKernelObject(HANDLE handle) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(handle);
  return it == table.objects.end() ? nullptr : it->second;
}

void SetLastErrorInvalidHandle() { SetLastError(ERROR_INVALID_HANDLE); }

}  // namespace zplatform

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CloseHandle(HANDLE hObject) {
  std::shared_ptr<zplatform::KernelObject> object;
  {
    auto& table = zplatform::Table();
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(hObject);
    if (it == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // The reference is moved out under the lock and released at return, after the lock is gone, so
    // the object's destructor never runs while the table is locked.
    object = std::move(it->second);
    table.objects.erase(it);
  }
  return TRUE;  // the object goes when its last user lets go
}
