#pragma once

// A native host: loads the component with dlopen and drives its native
// exports and objects as the host does (memory manager first, then Init;
// Done, then DestroyObject).

#include <cstddef>
#include <string>
#include <vector>

#include "platform/native_api.h"

namespace ztest {

// The host's allocator, over malloc; it refuses every block while `refuse`
// is set and records the sizes asked for.
class HostMemoryManager final : public IMemoryManager {
 public:
  ~HostMemoryManager() override;
  bool AllocMemory(void** pMemory, unsigned long ulCountByte) override;
  void FreeMemory(void** pMemory) override;

  bool refuse = false;
  std::vector<unsigned long> sizes;

 private:
  std::vector<void*> live_;
};

class NativeHost {
 public:
  // Loads the library; a failure to load or a missing export fails the test
  // that made the host (GoogleTest assertion) and leaves the exports null.
  explicit NativeHost(const std::string& library_path);
  ~NativeHost();
  NativeHost(const NativeHost&) = delete;
  NativeHost& operator=(const NativeHost&) = delete;

  const WCHAR_T* GetClassNames() const { return get_class_names_(); }
  long GetClassObject(const WCHAR_T* name, IComponentBase** object) const { return get_class_object_(name, object); }
  long DestroyObject(IComponentBase** object) const { return destroy_object_(object); }
  long SetPlatformCapabilities(long capabilities) const { return set_platform_capabilities_(capabilities); }

  // An object of the class, given the host's memory manager and initialised:
  // `initialised` tells what Init answered. Null when none was made.
  IComponentBase* Attach(const std::u16string& class_name, bool* initialised);
  // Done, then DestroyObject; the pointer becomes null.
  void Detach(IComponentBase*& object);

  HostMemoryManager& memory() { return memory_; }

 private:
  void* library_ = nullptr;
  GetClassNamesPtr get_class_names_ = nullptr;
  GetClassObjectPtr get_class_object_ = nullptr;
  DestroyObjectPtr destroy_object_ = nullptr;
  SetPlatformCapabilitiesPtr set_platform_capabilities_ = nullptr;
  HostMemoryManager memory_;
};

}  // namespace ztest
