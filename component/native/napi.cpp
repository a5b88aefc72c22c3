#include "component/native/napi.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "component/native/activation.h"

namespace {

// The manifest resource whose context makes the component's classes creatable.
constexpr WORD kActivationManifest = 106;

constexpr WCHAR_T kEmpty[] = u"";

}  // namespace

Napi::~Napi() {
  // An object destroyed without Done gives its use of the context back.
  if (holds_context_) DeactivateAddInContext();
}

bool Napi::Init(void*) {
  if (holds_context_) return true;
  holds_context_ = SUCCEEDED(ActivateAddInContext(kActivationManifest));
  return holds_context_;
}

bool Napi::setMemManager(void* mem) {
  memory_manager_ = static_cast<IMemoryManager*>(mem);
  return true;
}

long Napi::GetInfo() { return 2000; }

void Napi::Done() {
  // A failed reset keeps the use, so that the next Done tries again.
  if (holds_context_ && DeactivateAddInContext() == 0) holds_context_ = false;
}

bool Napi::RegisterExtensionAs(WCHAR_T** wsExtensionName) {
  if (wsExtensionName == nullptr) return false;
  *wsExtensionName = nullptr;
  if (memory_manager_ == nullptr) return false;
  void* block = nullptr;
  constexpr unsigned long kSize = sizeof(kNativeClassName);  // 20 units and the NUL: 42 bytes
  if (!memory_manager_->AllocMemory(&block, kSize) || block == nullptr) return false;
  std::memcpy(block, kNativeClassName, kSize);
  *wsExtensionName = static_cast<WCHAR_T*>(block);
  return true;
}

long Napi::GetNProps() { return 0; }
long Napi::FindProp(const WCHAR_T*) { return -1; }
const WCHAR_T* Napi::GetPropName(long, long) { return kEmpty; }
bool Napi::GetPropVal(const long, tVariant*) { return false; }
bool Napi::SetPropVal(const long, tVariant*) { return false; }
bool Napi::IsPropReadable(const long) { return false; }
bool Napi::IsPropWritable(const long) { return false; }
long Napi::GetNMethods() { return 0; }
long Napi::FindMethod(const WCHAR_T*) { return -1; }
const WCHAR_T* Napi::GetMethodName(const long, const long) { return kEmpty; }
long Napi::GetNParams(const long) { return -1; }
bool Napi::GetParamDefValue(const long, const long, tVariant*) { return false; }
bool Napi::HasRetVal(const long) { return false; }
bool Napi::CallAsProc(const long, tVariant*, const long) { return false; }
bool Napi::CallAsFunc(const long, tVariant*, tVariant*, const long) { return false; }
void Napi::SetLocale(const WCHAR_T*) {}

namespace addin::native {

const WCHAR_T* GetClassNames() { return kNativeClassName; }

long GetClassObject(const WCHAR_T*, IComponentBase** pInterface) {
  if (pInterface == nullptr || *pInterface != nullptr) return 0;
  auto* object = new (std::nothrow) Napi();
  *pInterface = object;
  // The address, cut to a long where that is 32 bits (64-bit Windows): the
  // host only tells zero from the rest, so a cut address of zero gives 1.
  const auto address = static_cast<long>(reinterpret_cast<std::uintptr_t>(object));
  return object != nullptr && address == 0 ? 1 : address;
}

long DestroyObject(IComponentBase** pInterface) {
  if (pInterface == nullptr) return 0;
#if defined(_WIN32)
  if (*pInterface != nullptr) static_cast<IInitDoneBase*>(*pInterface)->DeletingDestructor(1);
#else
  delete *pInterface;
#endif
  *pInterface = nullptr;
  return 0;
}

long SetPlatformCapabilities(long) { return 1; }

}  // namespace addin::native
