#pragma once

// The skeleton of a host-visible class whose dual interface IX derives from a
// shared interface IBase whose members are implemented once, in a plain class
// that the bridge Bridge<IX> contains and forwards to:
//
//   class CInvoice
//       : public ComBridgingClassBase<CInvoice, IInvoice, CDocumentBaseBridge, IDocumentBase> {
//    public:
//     STDMETHOD(get_Total)(DOUBLE* value) override;  // IX's own members only
//   };
//
// Bridge<IX> derives from ATL::IDispatchImpl<IX, ...> and overrides IBase's
// members. The created type is ATL::CComObject<CX>. Its interface map answers
// IX, IBase, IDispatch and IUnknown with one pointer, ISupportErrorInfo (S_OK
// for IX only) and the private IZendraOwnObject, as the one skeleton does;
// besides the object itself (for IX's id) IZendraOwnObject hands out what the
// bridge answers through its BridgedObjectOf(iid).

#include <exception>
#include <string>
#include <utility>

#include "addin/details/com_class_base.h"

template <class CX, class IX, template <class> class Bridge, class IBase>
class ComBridgingClassBase : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                             public ATL::ISupportErrorInfoImpl<kIidOf<IX>>,
                             public Bridge<IX>,
                             public IZendraOwnObject {
 public:
  using Interface = IX;

  BEGIN_COM_MAP(ComBridgingClassBase)
  COM_INTERFACE_ENTRY_IID(*kIidOf<IX>, IX)
  COM_INTERFACE_ENTRY_IID(*kIidOf<IBase>, IBase)
  COM_INTERFACE_ENTRY2(IDispatch, IX)
  COM_INTERFACE_ENTRY(ISupportErrorInfo)
  COM_INTERFACE_ENTRY(IZendraOwnObject)
  END_COM_MAP()

  static const IID& PrimaryIid() noexcept { return *kIidOf<IX>; }

  // A new object and its interface (one reference, held by the first). A
  // failure raises ComException with E_COM_CREATE_INSTANCE.
  static std::pair<ATL::CComPtr<IX>, ATL::CComObject<CX>*> CreateInstance() {
    return CreateComObject<CX, IX>();
  }

  // What one of IX's own members returns for the exception that ended it.
  static HRESULT ReportError(std::exception_ptr error, const std::u16string& context) {
    return addin::details::errors::HandleException(std::move(error), *kIidOf<IX>, context);
  }

  void* STDMETHODCALLTYPE ObjectOf(REFIID classIid) override {
    if (classIid == *kIidOf<IX>) return static_cast<CX*>(this);
    return Bridge<IX>::BridgedObjectOf(classIid);
  }
};
