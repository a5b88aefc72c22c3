#pragma once

// The shape that most getters of the views share: one catch-all around the
// work, and a result handed over only through a non-null out pointer.
//
//   STDMETHODIMP CRoute::get_Name(BSTR* value) {
//     return RunMember<CRoute>(u"Route.Name", [&] { return ReturnText(name, value); });
//   }

#include <exception>
#include <string_view>

#include "platform/atl/atlcomcli.h"
#include "platform/oleauto.h"

namespace addin::details {

// The work's HRESULT, or CX::ReportError's for the exception that ended it.
template <class CX, class Work>
HRESULT RunMember(const char16_t* context, Work&& work) noexcept {
  try {
    return work();
  } catch (...) {
    return CX::ReportError(std::current_exception(), context);
  }
}

// A new BSTR of the UTF-8 text; E_POINTER for a null out pointer,
// E_OUTOFMEMORY when the BSTR cannot be made.
HRESULT ReturnText(std::string_view text, BSTR* result);

// A plain value (VARIANT_BOOL, BOOL, DATE, ...); E_POINTER for a null out pointer.
template <class T>
HRESULT ReturnValue(T value, T* result) noexcept {
  if (result == nullptr) return E_POINTER;
  *result = value;
  return S_OK;
}

// The object with one more reference, a null object as null; E_POINTER for a
// null out pointer.
template <class I>
HRESULT ReturnObject(I* object, I** result) noexcept {
  if (result == nullptr) return E_POINTER;
  if (object != nullptr) object->AddRef();
  *result = object;
  return S_OK;
}

// The value moved into the host's VARIANT after clearing it; E_POINTER for a
// null out pointer, the HRESULT of a failing clear (the value dropped).
HRESULT ReturnVariant(ATL::CComVariant value, VARIANT* result) noexcept;

}  // namespace addin::details
