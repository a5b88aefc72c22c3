#pragma once

// The native object: no properties and no methods; its initialisation
// activates the component's activation context (so that the host can create
// the component's classes by ProgID without registration), and its end
// deactivates it.

#include "platform/native_api.h"

// The one native class the component offers.
inline constexpr char16_t kNativeClassName[] = u"AddInZendraApiNative";

class Napi final : public IComponentBase {
 public:
  Napi() = default;
#if defined(_WIN32)
  ~Napi();
  ZENDRA_NATIVE_DELETING_DESTRUCTOR(Napi)
#else
  ~Napi() override;
#endif

  // IInitDoneBase
  bool Init(void* disp) override;
  bool setMemManager(void* mem) override;
  long GetInfo() override;
  void Done() override;

  // ILanguageExtenderBase
  bool RegisterExtensionAs(WCHAR_T** wsExtensionName) override;
  long GetNProps() override;
  long FindProp(const WCHAR_T* wsPropName) override;
  const WCHAR_T* GetPropName(long lPropNum, long lPropAlias) override;
  bool GetPropVal(const long lPropNum, tVariant* pvarPropVal) override;
  bool SetPropVal(const long lPropNum, tVariant* varPropVal) override;
  bool IsPropReadable(const long lPropNum) override;
  bool IsPropWritable(const long lPropNum) override;
  long GetNMethods() override;
  long FindMethod(const WCHAR_T* wsMethodName) override;
  const WCHAR_T* GetMethodName(const long lMethodNum, const long lMethodAlias) override;
  long GetNParams(const long lMethodNum) override;
  bool GetParamDefValue(const long lMethodNum, const long lParamNum, tVariant* pvarParamDefValue) override;
  bool HasRetVal(const long lMethodNum) override;
  bool CallAsProc(const long lMethodNum, tVariant* paParams, const long lSizeArray) override;
  bool CallAsFunc(const long lMethodNum, tVariant* pvarRetValue, tVariant* paParams, const long lSizeArray) override;

  // LocaleBase
  void SetLocale(const WCHAR_T* loc) override;

 private:
  IMemoryManager* memory_manager_ = nullptr;
  // Whether this object holds a use of the shared activation context.
  bool holds_context_ = false;
};

namespace addin::native {

// The native exports' bodies.
const WCHAR_T* GetClassNames();
long GetClassObject(const WCHAR_T* wsName, IComponentBase** pInterface);
long DestroyObject(IComponentBase** pInterface);
long SetPlatformCapabilities(long capabilities);

}  // namespace addin::native
