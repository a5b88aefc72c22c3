#pragma once

// The add-in object (ProgID "AddIn.ZendraInvoiceAPI") that a host attaching
// the component as a COM add-in creates first. The host hands it its
// connection (IInitDone) and learns its one method, "CreateObject"
// (ILanguageExtender), which returns a new root object. The first call of
// the process probes the host once and sets the host level.

#include <exception>
#include <string>

#include "addin/details/own_object.h"
#include "addin/details/resource_ids.h"
#include "addin/typelib/addin_zendra_api.h"
#include "platform/addin_com.h"
#include "platform/atl/atlcom.h"

class CAddInZendraInvoiceApi : public ATL::IDispatchImpl<IAddInZendraInvoiceApi, &IID_IAddInZendraInvoiceApi,
                                                         &ATL::CAtlModule::m_libid, 0xFFFF, 0xFFFF>,
                               public ATL::ISupportErrorInfoImpl<&IID_IAddInZendraInvoiceApi>,
                               public IInitDone,
                               public ILanguageExtender,
                               public IZendraOwnObject,
                               public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                               public ATL::CComCoClass<CAddInZendraInvoiceApi, &CLSID_AddInZendraInvoiceApi> {
 public:
  DECLARE_AGGREGATABLE(CAddInZendraInvoiceApi)

  BEGIN_COM_MAP(CAddInZendraInvoiceApi)
  COM_INTERFACE_ENTRY(IAddInZendraInvoiceApi)
  COM_INTERFACE_ENTRY(IDispatch)
  COM_INTERFACE_ENTRY(ISupportErrorInfo)
  COM_INTERFACE_ENTRY(IInitDone)
  COM_INTERFACE_ENTRY(ILanguageExtender)
  COM_INTERFACE_ENTRY(IZendraOwnObject)
  END_COM_MAP()

  static constexpr UINT kRegistryScript = addin::resources::kAddInScript;

  static const IID& PrimaryIid() noexcept { return IID_IAddInZendraInvoiceApi; }
  static HRESULT ReportError(std::exception_ptr error, const std::u16string& context);

  // IInitDone
  STDMETHOD(Init)(IDispatch* pConnection) override;
  STDMETHOD(Done)() override;
  STDMETHOD(GetInfo)(SAFEARRAY** pInfo) override;

  // ILanguageExtender
  STDMETHOD(RegisterExtensionAs)(BSTR* bstrExtensionName) override;
  STDMETHOD(GetNProps)(LONG* plProps) override;
  STDMETHOD(FindProp)(BSTR bstrPropName, LONG* plPropNum) override;
  STDMETHOD(GetPropName)(LONG lPropNum, LONG lPropAlias, BSTR* pbstrPropName) override;
  STDMETHOD(GetPropVal)(LONG lPropNum, VARIANT* pvarPropVal) override;
  STDMETHOD(SetPropVal)(LONG lPropNum, VARIANT* varPropVal) override;
  STDMETHOD(IsPropReadable)(LONG lPropNum, BOOL* pboolPropRead) override;
  STDMETHOD(IsPropWritable)(LONG lPropNum, BOOL* pboolPropWrite) override;
  STDMETHOD(GetNMethods)(LONG* plMethods) override;
  STDMETHOD(FindMethod)(BSTR bstrMethodName, LONG* plMethodNum) override;
  STDMETHOD(GetMethodName)(LONG lMethodNum, LONG lMethodAlias, BSTR* pbstrMethodName) override;
  STDMETHOD(GetNParams)(LONG lMethodNum, LONG* plParams) override;
  STDMETHOD(GetParamDefValue)(LONG lMethodNum, LONG lParamNum, VARIANT* pvarParamDefValue) override;
  STDMETHOD(HasRetVal)(LONG lMethodNum, BOOL* pboolRetValue) override;
  STDMETHOD(CallAsProc)(LONG lMethodNum, SAFEARRAY** paParams) override;
  STDMETHOD(CallAsFunc)(LONG lMethodNum, VARIANT* pvarRetValue, SAFEARRAY** paParams) override;

  void* STDMETHODCALLTYPE ObjectOf(REFIID classIid) override {
    return classIid == IID_IAddInZendraInvoiceApi ? this : nullptr;
  }

 private:
  ATL::CComPtr<IDispatch> connection;
};

namespace addin::details {

// Runs the host probe on the first call of the process, and again after a
// probe that threw; other callers wait for a running probe to end.
void ProbeHostOnce(IDispatch* connection);
// Sets the host level: 1, then 2 when the host's connection gives its
// version through "AppDispatch", "NewObject"("SystemInfo") and "AppVersion".
void ProbeHost(IDispatch* connection);

}  // namespace addin::details
