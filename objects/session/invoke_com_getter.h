#pragma once

// Reads one item of an object that the host passed in, through a member that
// takes one argument and fills a VARIANT:
//
//   ATL::CComVariant item = InvokeComGetter(collection.p, &IValueCollection::GetItem, 0);
//
// A failing HRESULT raises core::utils::exception::Win32Exception of
// E_COM_ERROR with that HRESULT as its code.

#include <utility>

#include "foundation/core/utils/exception/win32_exception.h"
#include "foundation/errors/errors.h"
#include "platform/atl/atlcomcli.h"

template <class I, class Arg, class Value>
ATL::CComVariant InvokeComGetter(I* object, HRESULT (STDMETHODCALLTYPE I::*member)(Arg, VARIANT*), Value&& argument) {
  ATL::CComVariant result;
  const HRESULT hr = (object->*member)(std::forward<Value>(argument), &result);
  if (FAILED(hr)) {
    throw core::utils::exception::Win32Exception(addin::errors::E_COM_ERROR, static_cast<DWORD>(hr));
  }
  return result;
}

// The same on an owned reference, which is released when the call is done.
template <class I, class Arg, class Value>
ATL::CComVariant InvokeComGetter(ATL::CComPtr<I> object, HRESULT (STDMETHODCALLTYPE I::*member)(Arg, VARIANT*),
                                 Value&& argument) {
  return InvokeComGetter(object.p, member, std::forward<Value>(argument));
}
