#pragma once

// The object side of the ATL subset: object roots, the created object types
// (CComObject, CComObjectCached, CComAggObject), interface maps, creators,
// the class factory, CComCoClass, IDispatchImpl over the type information and
// ISupportErrorInfoImpl.
//
// An interface map is written in the class:
//
//   BEGIN_COM_MAP(CBox)
//     COM_INTERFACE_ENTRY(IBox)
//     COM_INTERFACE_ENTRY(IDispatch)
//     COM_INTERFACE_ENTRY(ISupportErrorInfo)
//   END_COM_MAP()
//
// Each entry names an interface that has an IID_<name> object and that the
// class derives from (COM_INTERFACE_ENTRY2 when the path is ambiguous);
// IUnknown is answered with the first entry.

#include <new>

#include "platform/atl/atlbase.h"

namespace ATL {

typedef HRESULT(_ATL_CREATORFUNC)(void* pv, REFIID riid, LPVOID* ppv);

class CComObjectRootBase {
 public:
  HRESULT FinalConstruct() noexcept { return S_OK; }
  void FinalRelease() noexcept {}
  HRESULT _AtlFinalConstruct() noexcept { return S_OK; }
  void SetVoid(void*) noexcept {}
  void InternalFinalConstructAddRef() noexcept {}
  void InternalFinalConstructRelease() noexcept {}

  ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
  ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
  HRESULT OuterQueryInterface(REFIID iid, void** ppvObject) { return m_pOuterUnknown->QueryInterface(iid, ppvObject); }

  LONG m_dwRef = 0;
  IUnknown* m_pOuterUnknown = nullptr;  // the controlling object inside an aggregate
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
 public:
  typedef ThreadModel _ThreadModel;
  typedef typename ThreadModel::AutoDeleteCriticalSection _CritSec;

  ULONG InternalAddRef() noexcept { return ThreadModel::Increment(&m_dwRef); }
  ULONG InternalRelease() noexcept { return ThreadModel::Decrement(&m_dwRef); }
  HRESULT _AtlInitialConstruct() noexcept { return m_critsec.Init(); }
  void Lock() { m_critsec.Lock(); }
  void Unlock() { m_critsec.Unlock(); }

  _CritSec m_critsec;
};

// Holds the module locked over a scope (used while an object is destroyed).
class CComModuleLock {
 public:
  CComModuleLock() noexcept {
    if (_pAtlModule) _pAtlModule->Lock();
  }
  ~CComModuleLock() {
    if (_pAtlModule) _pAtlModule->Unlock();
  }
  CComModuleLock(const CComModuleLock&) = delete;
  CComModuleLock& operator=(const CComModuleLock&) = delete;
};

// Makes FinalConstruct run with a reference held, so that it may hand out
// and release references to the object without destroying it.
#define DECLARE_PROTECT_FINAL_CONSTRUCT()                             \
  void InternalFinalConstructAddRef() noexcept { this->InternalAddRef(); } \
  void InternalFinalConstructRelease() noexcept { this->InternalRelease(); }

// The created type of a class: it locks the module while it lives and is
// destroyed by the Release that brings its count to 0.
template <class Base>
class CComObject : public Base {
 public:
  typedef Base _BaseClass;

  explicit CComObject(void* = nullptr) noexcept {
    if (_pAtlModule) _pAtlModule->Lock();
  }
  virtual ~CComObject() {
    this->m_dwRef = -(0x7FFFFFFF / 2);  // any Release during destruction stays far from 0
    this->FinalRelease();
    if (_pAtlModule) _pAtlModule->Unlock();
  }

  STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
  STDMETHOD_(ULONG, Release)() override {
    ULONG left = this->InternalRelease();
    if (left == 0) {
      CComModuleLock lock;
      delete this;
    }
    return left;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    return this->_InternalQueryInterface(iid, ppvObject);
  }

  // A new object with a reference count of 0, or the failure of its
  // allocation or construction (the object is then destroyed).
  static HRESULT CreateInstance(CComObject<Base>** pp) noexcept {
    if (pp == nullptr) return E_POINTER;
    *pp = nullptr;
    auto* p = new (std::nothrow) CComObject<Base>();
    if (p == nullptr) return E_OUTOFMEMORY;
    p->SetVoid(nullptr);
    p->InternalFinalConstructAddRef();
    HRESULT hr = p->_AtlInitialConstruct();
    if (SUCCEEDED(hr)) hr = p->FinalConstruct();
    if (SUCCEEDED(hr)) hr = p->_AtlFinalConstruct();
    p->InternalFinalConstructRelease();
    if (hr != S_OK) {
      delete p;
      return FAILED(hr) ? hr : E_FAIL;
    }
    *pp = p;
    return S_OK;
  }
};

// The created type of objects the module keeps (class factories): the
// module's own reference does not lock the module, any further one does.
template <class Base>
class CComObjectCached : public Base {
 public:
  typedef Base _BaseClass;

  explicit CComObjectCached(void* = nullptr) noexcept {}
  virtual ~CComObjectCached() {
    this->m_dwRef = -(0x7FFFFFFF / 2);  // any Release during destruction stays far from 0
    this->FinalRelease();
  }

  STDMETHOD_(ULONG, AddRef)() override {
    ULONG count = this->InternalAddRef();
    if (count == 2 && _pAtlModule) _pAtlModule->Lock();
    return count;
  }
  STDMETHOD_(ULONG, Release)() override {
    ULONG count = this->InternalRelease();
    if (count == 0) {
      delete this;
    } else if (count == 1 && _pAtlModule) {
      _pAtlModule->Unlock();
    }
    return count;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    return this->_InternalQueryInterface(iid, ppvObject);
  }
};

// The inner object of an aggregate: its IUnknown calls go to the outer object.
template <class Base>
class CComContainedObject : public Base {
 public:
  typedef Base _BaseClass;

  explicit CComContainedObject(void* pv) noexcept { this->m_pOuterUnknown = static_cast<IUnknown*>(pv); }

  STDMETHOD_(ULONG, AddRef)() override { return this->OuterAddRef(); }
  STDMETHOD_(ULONG, Release)() override { return this->OuterRelease(); }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    return this->OuterQueryInterface(iid, ppvObject);
  }
  IUnknown* GetControllingUnknown() noexcept { return this->m_pOuterUnknown; }
};

// The created type of a class inside an aggregate: its own IUnknown (the
// inner unknown) counts references; the class's interfaces delegate to the outer.
template <class contained>
class CComAggObject : public IUnknown,
                      public CComObjectRootEx<typename contained::_ThreadModel::ThreadModelNoCS> {
 public:
  typedef contained _BaseClass;

  explicit CComAggObject(void* pv) noexcept : m_contained(pv) {
    if (_pAtlModule) _pAtlModule->Lock();
  }
  virtual ~CComAggObject() {
    this->m_dwRef = -(0x7FFFFFFF / 2);  // any Release during destruction stays far from 0
    FinalRelease();
    if (_pAtlModule) _pAtlModule->Unlock();
  }

  HRESULT _AtlInitialConstruct() noexcept { return m_contained._AtlInitialConstruct(); }
  HRESULT FinalConstruct() {
    CComObjectRootEx<typename contained::_ThreadModel::ThreadModelNoCS>::FinalConstruct();
    return m_contained.FinalConstruct();
  }
  void FinalRelease() { m_contained.FinalRelease(); }

  STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
  STDMETHOD_(ULONG, Release)() override {
    ULONG left = this->InternalRelease();
    if (left == 0) {
      CComModuleLock lock;
      delete this;
    }
    return left;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (iid == IID_IUnknown) {
      *ppvObject = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return m_contained._InternalQueryInterface(iid, ppvObject);
  }

  CComContainedObject<contained> m_contained;
};

// Creators: what a class factory calls to make an object.
template <class T1>
class CComCreator {
 public:
  static HRESULT CreateInstance(void* pv, REFIID riid, LPVOID* ppv) noexcept {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    T1* p = new (std::nothrow) T1(pv);
    if (p == nullptr) return E_OUTOFMEMORY;
    p->SetVoid(pv);
    p->InternalFinalConstructAddRef();
    HRESULT hr = p->_AtlInitialConstruct();
    if (SUCCEEDED(hr)) hr = p->FinalConstruct();
    if (SUCCEEDED(hr)) hr = p->_AtlFinalConstruct();
    p->InternalFinalConstructRelease();
    if (SUCCEEDED(hr)) hr = p->QueryInterface(riid, ppv);
    if (FAILED(hr)) delete p;
    return hr;
  }
};

template <HRESULT hr>
class CComFailCreator {
 public:
  static HRESULT CreateInstance(void*, REFIID, LPVOID* ppv) noexcept {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    return hr;
  }
};

// T1 without an outer object, T2 with one.
template <class T1, class T2>
class CComCreator2 {
 public:
  static HRESULT CreateInstance(void* pv, REFIID riid, LPVOID* ppv) noexcept {
    return pv == nullptr ? T1::CreateInstance(nullptr, riid, ppv) : T2::CreateInstance(pv, riid, ppv);
  }
};

#define DECLARE_NOT_AGGREGATABLE(x)                                                  \
 public:                                                                             \
  typedef ATL::CComCreator2<ATL::CComCreator<ATL::CComObject<x>>,                    \
                            ATL::CComFailCreator<CLASS_E_NOAGGREGATION>> _CreatorClass;

#define DECLARE_AGGREGATABLE(x)                                                      \
 public:                                                                             \
  typedef ATL::CComCreator2<ATL::CComCreator<ATL::CComObject<x>>,                    \
                            ATL::CComCreator<ATL::CComAggObject<x>>> _CreatorClass;

#define DECLARE_CLASSFACTORY_EX(cf) \
  typedef ATL::CComCreator<ATL::CComObjectCached<cf>> _ClassFactoryCreatorClass;
#define DECLARE_CLASSFACTORY() DECLARE_CLASSFACTORY_EX(ATL::CComClassFactory)

// The interface map (see the top of this header).
#define BEGIN_COM_MAP(x)                                                                 \
 public:                                                                                 \
  typedef x _ComMapClass;                                                                \
  HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject) noexcept {              \
    return _ComMapFind(iid, ppvObject, true);                                            \
  }                                                                                      \
  IUnknown* GetUnknown() noexcept {                                                      \
    void* p = nullptr;                                                                   \
    _ComMapFind(IID_IUnknown, &p, false);                                                \
    return static_cast<IUnknown*>(p);                                                    \
  }                                                                                      \
  HRESULT _ComMapFind(REFIID iid, void** ppvObject, bool addRef) noexcept {              \
    if (ppvObject == nullptr) return E_POINTER;                                          \
    *ppvObject = nullptr;                                                                \
    IUnknown* first = nullptr;                                                           \
    auto found = [&](IUnknown* p) {                                                      \
      *ppvObject = p;                                                                    \
      if (addRef) p->AddRef();                                                           \
      return S_OK;                                                                       \
    };

#define COM_INTERFACE_ENTRY_IID(iid_object, x)                               \
  {                                                                          \
    IUnknown* p = static_cast<x*>(this);                                     \
    if (first == nullptr) first = p;                                         \
    if (iid == iid_object) return found(p);                                  \
  }

#define COM_INTERFACE_ENTRY(x) COM_INTERFACE_ENTRY_IID(IID_##x, x)

// x reached through x2, for an interface the class inherits more than once.
#define COM_INTERFACE_ENTRY2(x, x2)                                          \
  {                                                                          \
    IUnknown* p = static_cast<x*>(static_cast<x2*>(this));                   \
    if (first == nullptr) first = p;                                         \
    if (iid == IID_##x) return found(p);                                     \
  }

#define END_COM_MAP()                                                        \
  if (first != nullptr && iid == IID_IUnknown) return found(first);         \
  return E_NOINTERFACE;                                                      \
  }                                                                          \
  STDMETHOD(QueryInterface)(REFIID, void**) override = 0;                    \
  STDMETHOD_(ULONG, AddRef)() override = 0;                                  \
  STDMETHOD_(ULONG, Release)() override = 0;

// The standard class factory: makes objects through the creator function it
// is given and locks the module on LockServer.
class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComGlobalsThreadModel> {
 public:
  BEGIN_COM_MAP(CComClassFactory)
  COM_INTERFACE_ENTRY(IClassFactory)
  END_COM_MAP()

  STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObj) override {
    if (ppvObj == nullptr) return E_POINTER;
    *ppvObj = nullptr;
    // An aggregate asks for the inner unknown and nothing else.
    if (pUnkOuter != nullptr && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    if (m_pfnCreateInstance == nullptr) return E_UNEXPECTED;
    return m_pfnCreateInstance(pUnkOuter, riid, ppvObj);
  }
  STDMETHOD(LockServer)(BOOL fLock) override {
    if (_pAtlModule) {
      if (fLock) {
        _pAtlModule->Lock();
      } else {
        _pAtlModule->Unlock();
      }
    }
    return S_OK;
  }
  void SetVoid(void* pv) noexcept { m_pfnCreateInstance = reinterpret_cast<_ATL_CREATORFUNC*>(pv); }

  _ATL_CREATORFUNC* m_pfnCreateInstance = nullptr;
};

// A co-creatable class: its class id, creators and class factory type.
template <class T, const CLSID* pclsid>
class CComCoClass {
 public:
  DECLARE_CLASSFACTORY()
  DECLARE_AGGREGATABLE(T)

  static const CLSID& GetObjectCLSID() noexcept { return *pclsid; }

  template <class Q>
  static HRESULT CreateInstance(IUnknown* punkOuter, Q** pp) noexcept {
    return T::_CreatorClass::CreateInstance(punkOuter, platform::interface_id<Q>::get(),
                                            reinterpret_cast<void**>(pp));
  }
  template <class Q>
  static HRESULT CreateInstance(Q** pp) noexcept {
    return T::_CreatorClass::CreateInstance(nullptr, platform::interface_id<Q>::get(), reinterpret_cast<void**>(pp));
  }
};

// What the object map does for a co-creatable class T: a new class factory
// (in a CComObjectCached) over T's creator, asked for riid.
template <class T>
HRESULT AtlCreateClassObject(REFIID riid, void** ppv) noexcept {
  return T::_ClassFactoryCreatorClass::CreateInstance(reinterpret_cast<void*>(&T::_CreatorClass::CreateInstance),
                                                      riid, ppv);
}

// ISupportErrorInfo for one interface: S_OK for it, S_FALSE for every other.
template <const IID* piid>
class ISupportErrorInfoImpl : public ISupportErrorInfo {
 public:
  STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) override { return riid == *piid ? S_OK : S_FALSE; }
};

// The type information of one interface, loaded on first use and kept.
class CComTypeInfoHolder {
 public:
  constexpr CComTypeInfoHolder(const GUID* pguid, const GUID* plibid, WORD wMajor, WORD wMinor) noexcept
      : m_pguid(pguid), m_plibid(plibid), m_wMajor(wMajor), m_wMinor(wMinor) {}
  CComTypeInfoHolder(const CComTypeInfoHolder&) = delete;
  CComTypeInfoHolder& operator=(const CComTypeInfoHolder&) = delete;

  HRESULT GetTI(LCID, ITypeInfo** ppInfo) noexcept {
    if (ppInfo == nullptr) return E_POINTER;
    *ppInfo = nullptr;
    ITypeInfo* info = __atomic_load_n(&m_pInfo, __ATOMIC_ACQUIRE);
    if (info == nullptr) {
      std::lock_guard<std::mutex> lock(LoadMutex());
      info = m_pInfo;
      if (info == nullptr) {
        ITypeLib* lib = nullptr;
        HRESULT hr = AtlLoadTypeLib(*m_plibid, m_wMajor, m_wMinor, &lib);
        if (FAILED(hr)) return hr;
        hr = lib->GetTypeInfoOfGuid(*m_pguid, &info);
        lib->Release();
        if (FAILED(hr)) return hr;
        // Kept for the life of the module, as ATL keeps it.
        __atomic_store_n(&m_pInfo, info, __ATOMIC_RELEASE);
      }
    }
    *ppInfo = info;
    return S_OK;
  }

  HRESULT GetTypeInfo(UINT itinfo, LCID lcid, ITypeInfo** pptinfo) noexcept {
    if (pptinfo == nullptr) return E_POINTER;
    *pptinfo = nullptr;
    if (itinfo != 0) return DISP_E_BADINDEX;
    ITypeInfo* info = nullptr;
    HRESULT hr = GetTI(lcid, &info);
    if (FAILED(hr)) return hr;
    info->AddRef();
    *pptinfo = info;
    return S_OK;
  }

  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid) noexcept {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = GetTI(lcid, &info);
    if (FAILED(hr)) return hr;
    return info->GetIDsOfNames(rgszNames, cNames, rgdispid);
  }

  HRESULT Invoke(IDispatch* p, DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pdispparams,
                 VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) noexcept {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = GetTI(lcid, &info);
    if (FAILED(hr)) return hr;
    return info->Invoke(p, dispidMember, wFlags, pdispparams, pvarResult, pexcepinfo, puArgErr);
  }

  const GUID* m_pguid;
  const GUID* m_plibid;
  WORD m_wMajor;
  WORD m_wMinor;
  // One lock for every holder's first load: a mutex member would keep the
  // constructor from being constexpr where std::mutex's is not (winpthreads),
  // and a holder must be ready before any constructor runs.
  static std::mutex& LoadMutex() noexcept {
    static std::mutex mutex;
    return mutex;
  }

  ITypeInfo* m_pInfo = nullptr;
};

// IDispatch of a dual interface T through its type information: names and
// calls go to ITypeInfo::GetIDsOfNames and ITypeInfo::Invoke.
template <class T, const IID* piid, const GUID* plibid = &CAtlModule::m_libid, WORD wMajor = 1, WORD wMinor = 0,
          class tihclass = CComTypeInfoHolder>
class IDispatchImpl : public T {
 public:
  STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override {
    if (pctinfo == nullptr) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
  }
  STDMETHOD(GetTypeInfo)(UINT itinfo, LCID lcid, ITypeInfo** pptinfo) override {
    return _tih.GetTypeInfo(itinfo, lcid, pptinfo);
  }
  STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid) override {
    return _tih.GetIDsOfNames(riid, rgszNames, cNames, lcid, rgdispid);
  }
  STDMETHOD(Invoke)(DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pdispparams,
                    VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) override {
    return _tih.Invoke(static_cast<IDispatch*>(static_cast<T*>(this)), dispidMember, riid, lcid, wFlags, pdispparams,
                       pvarResult, pexcepinfo, puArgErr);
  }

 protected:
  static inline tihclass _tih{piid, plibid, wMajor, wMinor};
};

}  // namespace ATL
