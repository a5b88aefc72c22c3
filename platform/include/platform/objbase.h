#pragma once

// The COM runtime: apartments (cheap no-ops here), class objects and their
// activation, GUID text forms, task memory.

#include "platform/unknwn.h"

#define ZPLATFORM_COAPI(type) ZPLATFORM_EXTERN_C ZPLATFORM_API type STDAPICALLTYPE

typedef enum tagCOINIT {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8
} COINIT;

typedef enum tagCLSCTX {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10
} CLSCTX;
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

typedef enum tagREGCLS {
  REGCLS_SINGLEUSE = 0,
  REGCLS_MULTIPLEUSE = 1,
  REGCLS_MULTI_SEPARATE = 2,
  REGCLS_SUSPENDED = 4,
  REGCLS_SURROGATE = 8
} REGCLS;

// Length of a GUID's text form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" with its NUL.
#define CHARS_IN_GUID 39

ZPLATFORM_COAPI(HRESULT) CoInitialize(LPVOID pvReserved);
ZPLATFORM_COAPI(HRESULT) CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
ZPLATFORM_COAPI(void) CoUninitialize();

ZPLATFORM_COAPI(LPVOID) CoTaskMemAlloc(SIZE_T cb);
ZPLATFORM_COAPI(LPVOID) CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
ZPLATFORM_COAPI(void) CoTaskMemFree(LPVOID pv);

ZPLATFORM_COAPI(HRESULT) CoCreateGuid(GUID* pguid);
ZPLATFORM_COAPI(int) StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
ZPLATFORM_COAPI(HRESULT) StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
ZPLATFORM_COAPI(HRESULT) StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
ZPLATFORM_COAPI(HRESULT) CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
ZPLATFORM_COAPI(HRESULT) IIDFromString(LPCOLESTR lpsz, LPIID lpiid);

ZPLATFORM_COAPI(HRESULT) CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags,
                                               LPDWORD lpdwRegister);
ZPLATFORM_COAPI(HRESULT) CoRevokeClassObject(DWORD dwRegister);
ZPLATFORM_COAPI(HRESULT) CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid,
                                          LPVOID* ppv);
ZPLATFORM_COAPI(HRESULT) CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                          LPVOID* ppv);
ZPLATFORM_COAPI(HRESULT) CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
ZPLATFORM_COAPI(HRESULT) ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);

// Our own: registers a class object as CoRegisterClassObject does and, when
// szProgID is not null, makes CLSIDFromProgID and ProgIDFromCLSID answer it
// while the registration lasts (the platform takes ProgIDs from the registry
// or an activation context). CoRevokeClassObject ends both.
ZPLATFORM_COAPI(HRESULT) ZPlatformRegisterClassObject(REFCLSID rclsid, LPCOLESTR szProgID, LPUNKNOWN pUnk,
                                                      DWORD dwClsContext, DWORD flags, LPDWORD lpdwRegister);
