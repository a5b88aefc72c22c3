#pragma once

// The add-in object (ProgID "AddIn.ZendraInvoiceAPI") that a host attaching
// the component as a COM add-in creates first. Its add-in interfaces come
// with their own work; it can be aggregated.

#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlcom.h"

class CAddInZendraInvoiceApi : public ATL::IDispatchImpl<IAddInZendraInvoiceApi, &IID_IAddInZendraInvoiceApi,
                                                         &ATL::CAtlModule::m_libid, 0xFFFF, 0xFFFF>,
                               public ATL::ISupportErrorInfoImpl<&IID_IAddInZendraInvoiceApi>,
                               public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                               public ATL::CComCoClass<CAddInZendraInvoiceApi, &CLSID_AddInZendraInvoiceApi> {
 public:
  DECLARE_AGGREGATABLE(CAddInZendraInvoiceApi)

  BEGIN_COM_MAP(CAddInZendraInvoiceApi)
  COM_INTERFACE_ENTRY(IAddInZendraInvoiceApi)
  COM_INTERFACE_ENTRY(IDispatch)
  COM_INTERFACE_ENTRY(ISupportErrorInfo)
  END_COM_MAP()
};
