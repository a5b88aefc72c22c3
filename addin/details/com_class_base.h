#pragma once

// The skeleton of every host-visible class CX with its dual interface IX:
//
//   class CFlag : public ComClassBase<CFlag, IFlag> {
//    public:
//     STDMETHOD(get_Name)(BSTR* value) override;
//   };
//
//   STDMETHODIMP CFlag::get_Name(BSTR* value) {
//     try {
//       ...
//       return S_OK;
//     } catch (...) {
//       return ReportError(std::current_exception(), u"Flag.Name");
//     }
//   }
//
// The created type is ATL::CComObject<CX>: reference counted, holding a module
// lock while it lives. Its interface map answers IUnknown, IDispatch and IX
// with one pointer, ISupportErrorInfo (S_OK for IX only), and the private
// IZendraOwnObject. IDispatch goes through the module's own type library.

#include <exception>
#include <string>
#include <utility>

#include "addin/details/errors/com_exception.h"
#include "addin/details/errors/error_handler.h"
#include "addin/details/own_object.h"
#include "foundation/errors/errors.h"
#include "platform/atl/atlcom.h"

template <class IX>
inline constexpr const IID* kIidOf = &platform::interface_id<IX>::get();

// A new object of class CX and its interface IX (one reference, held by the
// first). A failure raises ComException with E_COM_CREATE_INSTANCE.
template <class CX, class IX>
std::pair<ATL::CComPtr<IX>, ATL::CComObject<CX>*> CreateComObject() {
  ATL::CComObject<CX>* object = nullptr;
  HRESULT hr = ATL::CComObject<CX>::CreateInstance(&object);
  if (FAILED(hr)) addin::details::errors::ThrowComException(hr, addin::errors::E_COM_CREATE_INSTANCE);
  ATL::CComPtr<IX> itf;
  hr = object->QueryInterface(*kIidOf<IX>, reinterpret_cast<void**>(&itf));
  if (FAILED(hr)) {
    delete object;  // it has no reference yet
    addin::details::errors::ThrowComException(hr, addin::errors::E_COM_CREATE_INSTANCE);
  }
  return {std::move(itf), object};
}

template <class CX, class IX>
class ComClassBase
    : public ATL::ISupportErrorInfoImpl<kIidOf<IX>>,
      public ATL::IDispatchImpl<IX, kIidOf<IX>, &ATL::CAtlModule::m_libid, 0xFFFF, 0xFFFF, ATL::CComTypeInfoHolder>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public IZendraOwnObject {
 public:
  using Interface = IX;

  BEGIN_COM_MAP(ComClassBase)
  COM_INTERFACE_ENTRY_IID(*kIidOf<IX>, IX)
  COM_INTERFACE_ENTRY2(IDispatch, IX)
  COM_INTERFACE_ENTRY(ISupportErrorInfo)
  COM_INTERFACE_ENTRY(IZendraOwnObject)
  END_COM_MAP()

  static const IID& PrimaryIid() noexcept { return *kIidOf<IX>; }

  // A new object and its interface (one reference, held by the first). The
  // raw pointer lets the creator fill the object while the interface lives.
  // A failure raises ComException with E_COM_CREATE_INSTANCE.
  static std::pair<ATL::CComPtr<IX>, ATL::CComObject<CX>*> CreateInstance() {
    return CreateComObject<CX, IX>();
  }

  // What a member returns for the exception that ended it.
  static HRESULT ReportError(std::exception_ptr error, const std::u16string& context) {
    return addin::details::errors::HandleException(std::move(error), *kIidOf<IX>, context);
  }

  void* STDMETHODCALLTYPE ObjectOf(REFIID classIid) override {
    return classIid == *kIidOf<IX> ? static_cast<CX*>(this) : nullptr;
  }
};

// A class the host creates by its class id: adds the class factory (which
// refuses aggregation) and the registration by the registry script ResId.
template <class CX, class IX, const CLSID* pclsid, UINT ResId>
class ComCoClassBase : public ComClassBase<CX, IX>, public ATL::CComCoClass<CX, pclsid> {
 public:
  DECLARE_NOT_AGGREGATABLE(CX)

  using ComClassBase<CX, IX>::CreateInstance;
  using ComClassBase<CX, IX>::ReportError;

  static constexpr UINT kRegistryScript = ResId;
};
