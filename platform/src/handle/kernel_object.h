#pragma once

#include <memory>

#include "platform/win_types.h"

namespace zplatform {

// What a HANDLE stands for. Each kind of object derives from it; closing the
// handle destroys the object.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Registers the object and returns its handle.
HANDLE RegisterHandle(std::unique_ptr<KernelObject> object);

std::shared_ptr<KernelObject> LookupKernelObject(HANDLE handle);
void SetLastErrorInvalidHandle();

// The object of an open handle of type T, or nullptr with ERROR_INVALID_HANDLE
// set. The object stays alive while the caller holds the returned pointer.
template <class T>
std::shared_ptr<T> LookupHandle(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(LookupKernelObject(handle));
  if (!object) SetLastErrorInvalidHandle();
  return object;
}

}  // namespace zplatform
