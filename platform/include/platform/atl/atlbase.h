#pragma once

// The base of the ATL subset: threading models, critical sections and the
// module with its lock count.

#include <mutex>

#include "platform/atl/atlcomcli.h"

namespace ATL {

class CComCriticalSection {
 public:
  HRESULT Init() noexcept { return S_OK; }
  HRESULT Term() noexcept { return S_OK; }
  HRESULT Lock() {
    mutex_.lock();
    return S_OK;
  }
  HRESULT Unlock() {
    mutex_.unlock();
    return S_OK;
  }

 private:
  std::recursive_mutex mutex_;
};

class CComAutoCriticalSection : public CComCriticalSection {};
class CComAutoDeleteCriticalSection : public CComCriticalSection {};

class CComFakeCriticalSection {
 public:
  HRESULT Init() noexcept { return S_OK; }
  HRESULT Term() noexcept { return S_OK; }
  HRESULT Lock() noexcept { return S_OK; }
  HRESULT Unlock() noexcept { return S_OK; }
};

// Reference counts change by atomic increment and decrement.
class CComMultiThreadModelNoCS {
 public:
  static ULONG Increment(LONG* p) noexcept { return static_cast<ULONG>(__atomic_add_fetch(p, 1, __ATOMIC_ACQ_REL)); }
  static ULONG Decrement(LONG* p) noexcept { return static_cast<ULONG>(__atomic_sub_fetch(p, 1, __ATOMIC_ACQ_REL)); }
  typedef CComFakeCriticalSection AutoCriticalSection;
  typedef CComFakeCriticalSection AutoDeleteCriticalSection;
  typedef CComFakeCriticalSection CriticalSection;
  typedef CComMultiThreadModelNoCS ThreadModelNoCS;
};

class CComMultiThreadModel {
 public:
  static ULONG Increment(LONG* p) noexcept { return CComMultiThreadModelNoCS::Increment(p); }
  static ULONG Decrement(LONG* p) noexcept { return CComMultiThreadModelNoCS::Decrement(p); }
  typedef CComAutoCriticalSection AutoCriticalSection;
  typedef CComAutoDeleteCriticalSection AutoDeleteCriticalSection;
  typedef CComCriticalSection CriticalSection;
  typedef CComMultiThreadModelNoCS ThreadModelNoCS;
};

class CComSingleThreadModel {
 public:
  static ULONG Increment(LONG* p) noexcept { return static_cast<ULONG>(++*p); }
  static ULONG Decrement(LONG* p) noexcept { return static_cast<ULONG>(--*p); }
  typedef CComFakeCriticalSection AutoCriticalSection;
  typedef CComFakeCriticalSection AutoDeleteCriticalSection;
  typedef CComFakeCriticalSection CriticalSection;
  typedef CComSingleThreadModel ThreadModelNoCS;
};

typedef CComMultiThreadModel CComObjectThreadModel;
typedef CComMultiThreadModel CComGlobalsThreadModel;

// The module: one per component (per shared object), registered as
// _pAtlModule when it is constructed. Every live COM object holds a lock on it.
class CAtlModule {
 public:
  // The module's type library; IDispatchImpl over &CAtlModule::m_libid with
  // version 0xFFFF.0xFFFF loads it through LoadModuleTypeLib.
  static inline GUID m_libid = {};

  CAtlModule() noexcept;
  CAtlModule(const CAtlModule&) = delete;
  CAtlModule& operator=(const CAtlModule&) = delete;
  virtual ~CAtlModule();

  virtual LONG Lock() noexcept { return static_cast<LONG>(CComGlobalsThreadModel::Increment(&m_nLockCnt)); }
  virtual LONG Unlock() noexcept { return static_cast<LONG>(CComGlobalsThreadModel::Decrement(&m_nLockCnt)); }
  virtual LONG GetLockCount() noexcept { return __atomic_load_n(&m_nLockCnt, __ATOMIC_ACQUIRE); }

  // A new reference to the module's own type library (its type-library
  // resource). The component's module supplies it.
  virtual HRESULT LoadModuleTypeLib(ITypeLib** pptlib) {
    if (pptlib) *pptlib = nullptr;
    return TYPE_E_CANTLOADLIBRARY;
  }

  LONG m_nLockCnt = 0;
  CComCriticalSection m_csStaticDataLock;
};

// The module of this shared object, or null before it is constructed.
inline CAtlModule* _pAtlModule = nullptr;

inline CAtlModule::CAtlModule() noexcept { _pAtlModule = this; }
inline CAtlModule::~CAtlModule() {
  if (_pAtlModule == this) _pAtlModule = nullptr;
}

// Declares the module's type library: DECLARE_LIBID(LIBID_X) inside the module class.
#define DECLARE_LIBID(libid) \
  static void InitLibId() noexcept { ATL::CAtlModule::m_libid = libid; }

template <class T>
class CAtlModuleT : public CAtlModule {
 public:
  CAtlModuleT() noexcept { T::InitLibId(); }
  static void InitLibId() noexcept {}
};

template <class T>
class CAtlDllModuleT : public CAtlModuleT<T> {
 public:
  // S_OK when no object and no lock holds the module.
  HRESULT DllCanUnloadNow() noexcept { return this->GetLockCount() == 0 ? S_OK : S_FALSE; }
};

// The type library of a LIBID and version: the module's own for its LIBID
// with version 0xFFFF.0xFFFF. Nothing is looked up in the registry.
inline HRESULT AtlLoadTypeLib(const GUID& libid, WORD major, WORD minor, ITypeLib** pptlib) {
  if (pptlib == nullptr) return E_POINTER;
  *pptlib = nullptr;
  if (major == 0xFFFF && minor == 0xFFFF && _pAtlModule != nullptr && libid == CAtlModule::m_libid) {
    return _pAtlModule->LoadModuleTypeLib(pptlib);
  }
  return TYPE_E_LIBNOTREGISTERED;
}

}  // namespace ATL
