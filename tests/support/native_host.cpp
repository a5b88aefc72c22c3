/*
 * Implements the host's malloc-based allocator and the native host that loads the component with
 * dlopen. HostMemoryManager records every requested size, and keeps each block it hands out in
 * `live_` so that its destructor frees whatever the component never released. NativeHost looks up
 * the four exports once, in its constructor. Attach then gives a new object the host's memory
 * manager before calling Init, and Detach calls Done before DestroyObject.
 */
#include "support/native_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace ztest {

HostMemoryManager::~HostMemoryManager() {
  for (void* block : live_) std::free(block);
}

bool HostMemoryManager::AllocMemory(void** pMemory, unsigned long ulCountByte) {
  // The size is recorded before the refusal check, so `sizes` also lists the requests that were
  // refused.
  sizes.push_back(ulCountByte);
  if (refuse || pMemory == nullptr) return false;
  *pMemory = std::malloc(ulCountByte);
  if (*pMemory == nullptr) return false;
  live_.push_back(*pMemory);
  return true;
}

void HostMemoryManager::FreeMemory(void** pMemory) {
  if (pMemory == nullptr || *pMemory == nullptr) return;
  const auto found = std::find(live_.begin(), live_.end(), *pMemory);
  if (found != live_.end()) live_.erase(found);
  std::free(*pMemory);
  *pMemory = nullptr;
}

namespace {

template <typename F>
F Export(void* library, const char* name) {
  // With no library loaded, the symbol stays null, and the expectation fails for each export.
  void* symbol = library != nullptr ? ::dlsym(library, name) : nullptr;
  EXPECT_NE(symbol, nullptr) << "missing export " << name;
  return reinterpret_cast<F>(symbol);
}

}  // namespace

NativeHost::NativeHost(const std::string& library_path) {
  library_ = ::dlopen(library_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library_, nullptr) << ::dlerror();
  get_class_names_ = Export<GetClassNamesPtr>(library_, "GetClassNames");
  get_class_object_ = Export<GetClassObjectPtr>(library_, "GetClassObject");
  destroy_object_ = Export<DestroyObjectPtr>(library_, "DestroyObject");
  set_platform_capabilities_ = Export<SetPlatformCapabilitiesPtr>(library_, "SetPlatformCapabilities");
}

NativeHost::~NativeHost() {
  if (library_ != nullptr) ::dlclose(library_);
}

IComponentBase* NativeHost::Attach(const std::u16string& class_name, bool* initialised) {
  IComponentBase* object = nullptr;
  // A zero result from GetClassObject means failure, just as a null object does; in both cases
  // nothing is initialised.
  if (GetClassObject(class_name.c_str(), &object) == 0 || object == nullptr) return nullptr;
  object->setMemManager(&memory_);
  const bool result = object->Init(nullptr);
  if (initialised != nullptr) *initialised = result;
  return object;
}

void NativeHost::Detach(IComponentBase*& object) {
  if (object == nullptr) return;
  object->Done();
  DestroyObject(&object);
}

}  // namespace ztest
