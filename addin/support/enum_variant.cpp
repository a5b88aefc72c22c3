/*
 * Walks an IValueCollection for IEnumVARIANT. position_ counts the items already handed out, and
 * Next and Skip ask the collection for its count anew at each call. Create builds the object
 * through CComObject and sets the collection only after the interface is obtained. Clone works
 * only on a CValueCollection found through OwnObject, and gives the new enumerator its own copy of
 * the items. Exceptions inside the methods become HRESULTs through ReportError under
 * IID_IEnumVARIANT.
 */
#include "addin/support/enum_variant.h"

#include <algorithm>

#include "addin/details/errors/com_exception.h"
#include "addin/details/errors/error_handler.h"
#include "addin/support/value_collection.h"
#include "foundation/errors/errors.h"

ATL::CComPtr<IEnumVARIANT> CEnumVariant::Create(IValueCollection* collection) {
  ATL::CComObject<CEnumVariant>* object = nullptr;
  HRESULT hr = ATL::CComObject<CEnumVariant>::CreateInstance(&object);
  if (FAILED(hr)) addin::details::errors::ThrowComException(hr, addin::errors::E_COM_CREATE_INSTANCE);
  ATL::CComPtr<IEnumVARIANT> enumerator;
  hr = object->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&enumerator));
  if (FAILED(hr)) {
    delete object;  // it has no reference yet
    addin::details::errors::ThrowComException(hr, addin::errors::E_COM_CREATE_INSTANCE);
  }
  // The CComPtr member takes its own reference, so the collection lives as long as the enumerator.
  object->collection_ = collection;
  return enumerator;
}

HRESULT CEnumVariant::ReportError(std::exception_ptr error, const std::u16string& context) {
  return addin::details::errors::HandleException(std::move(error), IID_IEnumVARIANT, context);
}

// Answers the IZendraOwnObject query with this object only for IID_IEnumVARIANT, and nullptr for
// any other IID.
void* STDMETHODCALLTYPE CEnumVariant::ObjectOf(REFIID classIid) {
  return classIid == IID_IEnumVARIANT ? this : nullptr;
}

STDMETHODIMP CEnumVariant::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) {
  try {
    INT count = 0;
    HRESULT hr = collection_->get_Count(&count);
    if (FAILED(hr)) return hr;
    // The number of items still left. It is 0 when position_ has reached or passed the count. For
    // example, a count of 5, position 3 and celt 4 give left 2 and n 2, so the call returns
    // S_FALSE with 2 fetched.
    ULONG left = static_cast<ULONG>(count) > position_ ? static_cast<ULONG>(count) - position_ : 0;
    ULONG n = std::min(celt, left);
    if (n > 0 && rgVar == nullptr) return E_POINTER;
    if (pCeltFetched != nullptr) *pCeltFetched = n;
    for (ULONG i = 0; i < n; ++i) {
      // Each item is written straight into the caller's array, starting at the current position.
      hr = collection_->GetItem(static_cast<INT>(position_ + i), &rgVar[i]);
      if (FAILED(hr)) {
        // The caller owns nothing of a failed call.
        for (ULONG j = 0; j < i; ++j) VariantClear(&rgVar[j]);
        return hr;
      }
    }
    position_ += n;
    // S_FALSE whenever fewer than celt items were fetched, including 0 items at the end.
    return n == celt ? S_OK : S_FALSE;
  } catch (...) {
    return ReportError(std::current_exception(), u"EnumVariant.Next");
  }
}

STDMETHODIMP CEnumVariant::Skip(ULONG celt) {
  try {
    INT count = 0;
    HRESULT hr = collection_->get_Count(&count);
    if (FAILED(hr)) return hr;
    // The sum is taken in 64 bits so position_ plus celt cannot wrap. An overrun leaves the
    // position unchanged: with a count of 5, position 3 and celt 3, the sum 6 exceeds 5 and the
    // call returns S_FALSE.
    if (static_cast<unsigned long long>(position_) + celt > static_cast<unsigned long long>(count)) return S_FALSE;
    position_ += celt;
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"EnumVariant.Skip");
  }
}

STDMETHODIMP CEnumVariant::Reset() {
  position_ = 0;
  return S_OK;
}

STDMETHODIMP CEnumVariant::Clone(IEnumVARIANT** ppEnum) {
  try {
    CValueCollection* walked = OwnObject<CValueCollection>(collection_);
    if (walked == nullptr) return E_NOINTERFACE;  // not a collection of ours
    ATL::CComPtr<IValueCollection> copy;
    HRESULT hr = walked->Clone(&copy);
    if (FAILED(hr)) return hr;
    ATL::CComPtr<IEnumVARIANT> enumerator = Create(copy);
    if (ppEnum == nullptr) return E_POINTER;
    *ppEnum = enumerator.Detach();
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"EnumVariant.Clone");
  }
}
