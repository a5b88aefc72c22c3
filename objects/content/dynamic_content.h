#pragma once

// A content known only by its schema, shown late-bound: the members of the
// XSD-shaped node are its attributes and elements, found by name at run time.
//
// DISPIDs are kind * 1000 + index (attributes 0, simple elements 1, children
// 2, simple lists 3, complex lists 4, "Add" to a simple list 5, "Add" to a
// complex list 6, "SimpleContentValue" 7000), and the fixed methods
// "GetPropertiesNames" 8000 and "HasProperty" 8001. Invoke answers only the
// DISPIDs that address a member the node has at the time of the call, so a
// list index past the list's end, or any number the object never hands out,
// is DISP_E_MEMBERNOTFOUND. A member past index 999 of its kind has no DISPID.
//
// Not on the content skeleton: no read-only flag, no error information, no
// telemetry. The object expects the host's calling thread, as the node does.

#include <memory>

#include "platform/atl/atlcom.h"
#include "platform/oaidl.h"

namespace core::zendra::content::representation::xsd {
class XmlRepresentation;
}

class CDynamicContent : public IDispatch,
                        public ISupportErrorInfo,
                        public ATL::CComObjectRootEx<ATL::CComMultiThreadModel> {
 public:
  using Node = core::zendra::content::representation::xsd::XmlRepresentation;

  BEGIN_COM_MAP(CDynamicContent)
  COM_INTERFACE_ENTRY(IDispatch)
  COM_INTERFACE_ENTRY(ISupportErrorInfo)
  END_COM_MAP()

  // A new object over the node (shared, never copied), with one reference.
  // A failure raises ComException with E_COM_CREATE_INSTANCE.
  static ATL::CComPtr<IDispatch> Wrap(std::shared_ptr<Node> node);

  CDynamicContent();
  virtual ~CDynamicContent();

  STDMETHOD(GetTypeInfoCount)(UINT* count) override;
  // The description is built on the first call and kept; index and locale
  // are ignored.
  STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** info) override;
  // Resolves the first name; further names (named arguments) get
  // DISPID_UNKNOWN and make the answer DISP_E_UNKNOWNNAME.
  STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                    EXCEPINFO* exception, UINT* argumentError) override;

  STDMETHOD(InterfaceSupportsErrorInfo)(REFIID iid) override;

 private:
  HRESULT DoGetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids);
  HRESULT DoInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);

  std::shared_ptr<Node> node;
  ATL::CComPtr<ITypeInfo> typeInfo;
};
