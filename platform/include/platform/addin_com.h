#pragma once

// The interfaces of the host's COM add-in technology, with the interface
// ids the host publishes: the add-in object implements IInitDone (the host
// hands over its connection) and ILanguageExtender (the host asks for the
// extension's properties and methods); the host's connection may answer
// IErrorLog, through which an add-in reports a failure to the host.

#include "platform/oaidl.h"

ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_IInitDone;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_ILanguageExtender;

class IInitDone : public IUnknown {
 public:
  STDMETHOD(Init)(IDispatch* pConnection) PURE;
  STDMETHOD(Done)() PURE;
  // pInfo points to the host's array; element 0 receives the add-in's version.
  STDMETHOD(GetInfo)(SAFEARRAY** pInfo) PURE;
};

class ILanguageExtender : public IUnknown {
 public:
  STDMETHOD(RegisterExtensionAs)(BSTR* bstrExtensionName) PURE;
  STDMETHOD(GetNProps)(LONG* plProps) PURE;
  STDMETHOD(FindProp)(BSTR bstrPropName, LONG* plPropNum) PURE;
  STDMETHOD(GetPropName)(LONG lPropNum, LONG lPropAlias, BSTR* pbstrPropName) PURE;
  STDMETHOD(GetPropVal)(LONG lPropNum, VARIANT* pvarPropVal) PURE;
  STDMETHOD(SetPropVal)(LONG lPropNum, VARIANT* varPropVal) PURE;
  STDMETHOD(IsPropReadable)(LONG lPropNum, BOOL* pboolPropRead) PURE;
  STDMETHOD(IsPropWritable)(LONG lPropNum, BOOL* pboolPropWrite) PURE;
  STDMETHOD(GetNMethods)(LONG* plMethods) PURE;
  STDMETHOD(FindMethod)(BSTR bstrMethodName, LONG* plMethodNum) PURE;
  STDMETHOD(GetMethodName)(LONG lMethodNum, LONG lMethodAlias, BSTR* pbstrMethodName) PURE;
  STDMETHOD(GetNParams)(LONG lMethodNum, LONG* plParams) PURE;
  STDMETHOD(GetParamDefValue)(LONG lMethodNum, LONG lParamNum, VARIANT* pvarParamDefValue) PURE;
  STDMETHOD(HasRetVal)(LONG lMethodNum, BOOL* pboolRetValue) PURE;
  STDMETHOD(CallAsProc)(LONG lMethodNum, SAFEARRAY** paParams) PURE;
  STDMETHOD(CallAsFunc)(LONG lMethodNum, VARIANT* pvarRetValue, SAFEARRAY** paParams) PURE;
};

ZPLATFORM_INTERFACE_ID(IInitDone, IID_IInitDone)
ZPLATFORM_INTERFACE_ID(ILanguageExtender, IID_ILanguageExtender)
