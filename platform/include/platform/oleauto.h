#pragma once

// OLE Automation functions: BSTR, VARIANT, SAFEARRAY, DATE, error information,
// and the type-library calls. C linkage, the platform's names and signatures.

#include "platform/oaidl.h"

#define ZPLATFORM_OLEAUT(type) ZPLATFORM_EXTERN_C ZPLATFORM_API type STDAPICALLTYPE

#ifndef LOCALE_USER_DEFAULT
#define LOCALE_NEUTRAL 0x0000
#define LOCALE_INVARIANT 0x007F
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#endif

#ifndef NORM_IGNORECASE
#define NORM_IGNORECASE 0x00000001
#define NORM_IGNORENONSPACE 0x00000002
#define NORM_IGNORESYMBOLS 0x00000004
#define NORM_IGNOREKANATYPE 0x00010000
#define NORM_IGNOREWIDTH 0x00020000
#endif

// VariantChangeType(Ex) flags.
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_CALENDAR_HIJRI 0x08
#define VARIANT_LOCALBOOL 0x10
#define VARIANT_CALENDAR_THAI 0x20
#define VARIANT_CALENDAR_GREGORIAN 0x40
#define VARIANT_USE_NLS 0x80

// VarBstrCmp results.
#define VARCMP_LT 0
#define VARCMP_EQ 1
#define VARCMP_GT 2
#define VARCMP_NULL 3

// BSTR: a length-prefixed, NUL-terminated UTF-16 string. The 32-bit byte
// length sits just before the first character; a null BSTR is the empty string.
ZPLATFORM_OLEAUT(BSTR) SysAllocString(const OLECHAR* psz);
ZPLATFORM_OLEAUT(BSTR) SysAllocStringLen(const OLECHAR* strIn, UINT ui);
ZPLATFORM_OLEAUT(BSTR) SysAllocStringByteLen(LPCSTR psz, UINT len);
ZPLATFORM_OLEAUT(INT) SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
ZPLATFORM_OLEAUT(INT) SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
ZPLATFORM_OLEAUT(void) SysFreeString(BSTR bstrString);
ZPLATFORM_OLEAUT(UINT) SysStringLen(BSTR pbstr);
ZPLATFORM_OLEAUT(UINT) SysStringByteLen(BSTR bstr);

// VARIANT.
ZPLATFORM_OLEAUT(void) VariantInit(VARIANTARG* pvarg);
ZPLATFORM_OLEAUT(HRESULT) VariantClear(VARIANTARG* pvarg);
ZPLATFORM_OLEAUT(HRESULT) VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
ZPLATFORM_OLEAUT(HRESULT) VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc);
ZPLATFORM_OLEAUT(HRESULT) VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags,
                                            VARTYPE vt);
ZPLATFORM_OLEAUT(HRESULT) VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid,
                                              USHORT wFlags, VARTYPE vt);
ZPLATFORM_OLEAUT(HRESULT) VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags);

// DATE: days since 30 December 1899; the fraction is the time of day, taken
// as positive on both sides of day zero.
ZPLATFORM_OLEAUT(INT) SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE* pvtime);
ZPLATFORM_OLEAUT(INT) VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime);

// SAFEARRAY.
ZPLATFORM_OLEAUT(SAFEARRAY*) SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound);
ZPLATFORM_OLEAUT(SAFEARRAY*) SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
ZPLATFORM_OLEAUT(HRESULT) SafeArrayDestroy(SAFEARRAY* psa);
ZPLATFORM_OLEAUT(UINT) SafeArrayGetDim(SAFEARRAY* psa);
ZPLATFORM_OLEAUT(UINT) SafeArrayGetElemsize(SAFEARRAY* psa);
ZPLATFORM_OLEAUT(HRESULT) SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
ZPLATFORM_OLEAUT(HRESULT) SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
ZPLATFORM_OLEAUT(HRESULT) SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
ZPLATFORM_OLEAUT(HRESULT) SafeArrayLock(SAFEARRAY* psa);
ZPLATFORM_OLEAUT(HRESULT) SafeArrayUnlock(SAFEARRAY* psa);
ZPLATFORM_OLEAUT(HRESULT) SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
ZPLATFORM_OLEAUT(HRESULT) SafeArrayUnaccessData(SAFEARRAY* psa);
ZPLATFORM_OLEAUT(HRESULT) SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData);
ZPLATFORM_OLEAUT(HRESULT) SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
ZPLATFORM_OLEAUT(HRESULT) SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
ZPLATFORM_OLEAUT(HRESULT) SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);

// Per-thread error information.
ZPLATFORM_OLEAUT(HRESULT) SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
ZPLATFORM_OLEAUT(HRESULT) GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
ZPLATFORM_OLEAUT(HRESULT) CreateErrorInfo(ICreateErrorInfo** pperrinfo);

// Type libraries and late-bound calls.
typedef enum tagREGKIND { REGKIND_DEFAULT = 0, REGKIND_REGISTER, REGKIND_NONE } REGKIND;

// LoadTypeLib knows one library, the system's "stdole32.tlb" (IUnknown and
// IDispatch); any other file gives TYPE_E_CANTLOADLIBRARY.
ZPLATFORM_OLEAUT(HRESULT) LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);
ZPLATFORM_OLEAUT(HRESULT) LoadTypeLibEx(LPCOLESTR szFile, REGKIND regkind, ITypeLib** pptlib);
ZPLATFORM_OLEAUT(HRESULT) LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                                         ITypeLib** pptlib);
ZPLATFORM_OLEAUT(HRESULT) RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
ZPLATFORM_OLEAUT(HRESULT) UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                                            SYSKIND syskind);
// A type library built in memory; nothing is ever written to szFile, and
// SaveAllChanges answers E_NOTIMPL. Its types are dispatch interfaces
// (TKIND_DISPATCH); a type answers QueryInterface for ITypeInfo with the
// description as it stands at that call.
ZPLATFORM_OLEAUT(HRESULT) CreateTypeLib2(SYSKIND syskind, LPCOLESTR szFile, ICreateTypeLib2** ppctlib);
ZPLATFORM_OLEAUT(HRESULT) DispCallFunc(void* pvInstance, ULONG_PTR oVft, CALLCONV cc, VARTYPE vtReturn,
                                       UINT cActuals, VARTYPE* prgvt, VARIANTARG** prgpvarg,
                                       VARIANT* pvargResult);
ZPLATFORM_OLEAUT(HRESULT) DispGetIDsOfNames(ITypeInfo* ptinfo, LPOLESTR* rgszNames, UINT cNames,
                                            DISPID* rgdispid);
ZPLATFORM_OLEAUT(HRESULT) DispInvoke(void* _this, ITypeInfo* ptinfo, DISPID dispidMember, WORD wFlags,
                                     DISPPARAMS* pparams, VARIANT* pvarResult, EXCEPINFO* pexcepinfo,
                                     UINT* puArgErr);

// Type-library registration under the classes root: the library's key
// TypeLib\{libid}\major.minor with the path under lcid\win32 or lcid\win64,
// FLAGS and HELPDIR, and an Interface\{iid} key for each dual or automation
// interface. The ...ForUser forms write and remove the current user's classes
// (HKEY_CURRENT_USER\Software\Classes) instead. Registry failures give
// TYPE_E_REGISTRYACCESS; removing a library that is not registered too.
ZPLATFORM_OLEAUT(HRESULT) RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
ZPLATFORM_OLEAUT(HRESULT) RegisterTypeLibForUser(ITypeLib* ptlib, OLECHAR* szFullPath, OLECHAR* szHelpDir);
ZPLATFORM_OLEAUT(HRESULT) UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                                            SYSKIND syskind);
ZPLATFORM_OLEAUT(HRESULT) UnRegisterTypeLibForUser(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                                                   SYSKIND syskind);
