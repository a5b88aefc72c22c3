#pragma once

// The host's native add-in interfaces, as the host calls them on Linux: every
// count, index and result is a C `long` (64 bits), text is 16-bit WCHAR_T,
// and each base interface has its virtual destructor in slot 0, so that a
// native object can be destroyed through any of its bases.

#include <cstdint>

typedef char16_t WCHAR_T;

// The host's value type; the component's native object never looks inside it.
struct tVariant;

// The host's allocator: blocks handed to the host are taken from it and the
// host frees them through it.
class IMemoryManager {
 public:
  virtual ~IMemoryManager() = default;
  virtual bool AllocMemory(void** pMemory, unsigned long ulCountByte) = 0;
  virtual void FreeMemory(void** pMemory) = 0;
};

class IInitDoneBase {
 public:
  virtual ~IInitDoneBase() = default;
  virtual bool Init(void* disp) = 0;          // the host's connection
  virtual bool setMemManager(void* mem) = 0;  // the host's IMemoryManager
  virtual long GetInfo() = 0;
  virtual void Done() = 0;
};

class ILanguageExtenderBase {
 public:
  virtual ~ILanguageExtenderBase() = default;
  virtual bool RegisterExtensionAs(WCHAR_T** wsExtensionName) = 0;
  virtual long GetNProps() = 0;
  virtual long FindProp(const WCHAR_T* wsPropName) = 0;
  virtual const WCHAR_T* GetPropName(long lPropNum, long lPropAlias) = 0;
  virtual bool GetPropVal(const long lPropNum, tVariant* pvarPropVal) = 0;
  virtual bool SetPropVal(const long lPropNum, tVariant* varPropVal) = 0;
  virtual bool IsPropReadable(const long lPropNum) = 0;
  virtual bool IsPropWritable(const long lPropNum) = 0;
  virtual long GetNMethods() = 0;
  virtual long FindMethod(const WCHAR_T* wsMethodName) = 0;
  virtual const WCHAR_T* GetMethodName(const long lMethodNum, const long lMethodAlias) = 0;
  virtual long GetNParams(const long lMethodNum) = 0;
  virtual bool GetParamDefValue(const long lMethodNum, const long lParamNum, tVariant* pvarParamDefValue) = 0;
  virtual bool HasRetVal(const long lMethodNum) = 0;
  virtual bool CallAsProc(const long lMethodNum, tVariant* paParams, const long lSizeArray) = 0;
  virtual bool CallAsFunc(const long lMethodNum, tVariant* pvarRetValue, tVariant* paParams, const long lSizeArray) = 0;
};

class LocaleBase {
 public:
  virtual ~LocaleBase() = default;
  virtual void SetLocale(const WCHAR_T* loc) = 0;
};

// The native object: the three bases in this order.
class IComponentBase : public IInitDoneBase, public ILanguageExtenderBase, public LocaleBase {
 public:
  ~IComponentBase() override = default;
};

// The exports a native add-in library offers, with C linkage.
extern "C" {
typedef const WCHAR_T* (*GetClassNamesPtr)();
typedef long (*GetClassObjectPtr)(const WCHAR_T* wsName, IComponentBase** pInterface);
typedef long (*DestroyObjectPtr)(IComponentBase** pInterface);
typedef long (*SetPlatformCapabilitiesPtr)(long capabilities);
}
