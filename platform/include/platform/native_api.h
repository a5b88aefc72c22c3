#pragma once

// The host's native add-in interfaces, as the host calls them: every count,
// index and result is a C `long` (64 bits on Linux, 32 on Windows), text is
// 16-bit WCHAR_T, and each base interface has its virtual destructor in slot
// 0, so that a native object can be destroyed through any of its bases.

#include <cstdint>

typedef char16_t WCHAR_T;

#if defined(_WIN32)
// A Windows host is built with MSVC, whose virtual destructor is one slot:
// the deleting destructor, called with flags (bit 0: free the object). GCC's
// would be two and move every later slot, so on Windows each interface
// declares that one slot in the destructor's place, and an implementation
// destroys itself there (ZENDRA_NATIVE_DELETING_DESTRUCTOR).
#define ZENDRA_NATIVE_DESTRUCTOR(Interface)                   \
 public:                                                      \
  virtual void* DeletingDestructor(unsigned int flags) = 0;  \
                                                              \
 protected:                                                   \
  ~Interface() = default;                                     \
                                                              \
 public:
#define ZENDRA_NATIVE_DELETING_DESTRUCTOR(Class)             \
  void* DeletingDestructor(unsigned int flags) override {    \
    this->~Class();                                          \
    if (flags & 1) ::operator delete(static_cast<void*>(this)); \
    return this;                                             \
  }
#else
#define ZENDRA_NATIVE_DESTRUCTOR(Interface) \
 public:                                    \
  virtual ~Interface() = default;
#define ZENDRA_NATIVE_DELETING_DESTRUCTOR(Class)
#endif

// The host's value type; the component's native object never looks inside it.
struct tVariant;

// The host's allocator: blocks handed to the host are taken from it and the
// host frees them through it.
class IMemoryManager {
  ZENDRA_NATIVE_DESTRUCTOR(IMemoryManager)
  virtual bool AllocMemory(void** pMemory, unsigned long ulCountByte) = 0;
  virtual void FreeMemory(void** pMemory) = 0;
};

class IInitDoneBase {
  ZENDRA_NATIVE_DESTRUCTOR(IInitDoneBase)
  virtual bool Init(void* disp) = 0;          // the host's connection
  virtual bool setMemManager(void* mem) = 0;  // the host's IMemoryManager
  virtual long GetInfo() = 0;
  virtual void Done() = 0;
};

class ILanguageExtenderBase {
  ZENDRA_NATIVE_DESTRUCTOR(ILanguageExtenderBase)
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
  ZENDRA_NATIVE_DESTRUCTOR(LocaleBase)
  virtual void SetLocale(const WCHAR_T* loc) = 0;
};

// The native object: the three bases in this order.
class IComponentBase : public IInitDoneBase, public ILanguageExtenderBase, public LocaleBase {
#if defined(_WIN32)
 protected:
  ~IComponentBase() = default;
#else
 public:
  ~IComponentBase() override = default;
#endif
};

// The exports a native add-in library offers, with C linkage.
extern "C" {
typedef const WCHAR_T* (*GetClassNamesPtr)();
typedef long (*GetClassObjectPtr)(const WCHAR_T* wsName, IComponentBase** pInterface);
typedef long (*DestroyObjectPtr)(IComponentBase** pInterface);
typedef long (*SetPlatformCapabilitiesPtr)(long capabilities);
}
