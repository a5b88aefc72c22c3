#pragma once

#include <exception>
#include <string>

#include "addin/details/own_object.h"
#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlcom.h"

// The enumerator behind the host's for-each over a value collection. It
// holds the collection and reads it through its interface at every call.
class CEnumVariant : public ATL::ISupportErrorInfoImpl<&IID_IEnumVARIANT>,
                     public IEnumVARIANT,
                     public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                     public IZendraOwnObject {
 public:
  BEGIN_COM_MAP(CEnumVariant)
  COM_INTERFACE_ENTRY(IEnumVARIANT)
  COM_INTERFACE_ENTRY(ISupportErrorInfo)
  COM_INTERFACE_ENTRY(IZendraOwnObject)
  END_COM_MAP()

  // A new enumerator at the first item; a failure raises ComException.
  static ATL::CComPtr<IEnumVARIANT> Create(IValueCollection* collection);
  static HRESULT ReportError(std::exception_ptr error, const std::u16string& context);
  static const IID& PrimaryIid() noexcept { return IID_IEnumVARIANT; }

  STDMETHOD(Next)(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
  STDMETHOD(Skip)(ULONG celt) override;
  STDMETHOD(Reset)() override;
  // Starts at the first item of a copy of the collection.
  STDMETHOD(Clone)(IEnumVARIANT** ppEnum) override;

  void* STDMETHODCALLTYPE ObjectOf(REFIID classIid) override;

 private:
  ATL::CComPtr<IValueCollection> collection_;
  ULONG position_ = 0;
};
