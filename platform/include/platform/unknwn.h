#pragma once

// IUnknown and IClassFactory. COM interfaces are abstract classes without a
// virtual destructor, so that their vtable slots are the platform's:
// IUnknown holds slots 0-2 and each derived interface appends its own.

#include "platform/com_error.h"
#include "platform/guid.h"
#include "platform/interface_id.h"

#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define PURE = 0
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDAPI ZPLATFORM_EXTERN_C HRESULT STDAPICALLTYPE
#define STDAPI_(type) ZPLATFORM_EXTERN_C type STDAPICALLTYPE

ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_IUnknown;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_IClassFactory;

class IUnknown {
 public:
  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) PURE;
  STDMETHOD_(ULONG, AddRef)() PURE;
  STDMETHOD_(ULONG, Release)() PURE;
};
typedef IUnknown* LPUNKNOWN;

class IClassFactory : public IUnknown {
 public:
  STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) PURE;
  STDMETHOD(LockServer)(BOOL fLock) PURE;
};
typedef IClassFactory* LPCLASSFACTORY;

ZPLATFORM_INTERFACE_ID(IUnknown, IID_IUnknown)
ZPLATFORM_INTERFACE_ID(IClassFactory, IID_IClassFactory)
