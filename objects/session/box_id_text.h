#pragma once

#include "addin/details/conversions.h"

// The box id as the host's text (GUID text, or the address form when
// `addressForm`; the empty id gives an empty text either way); E_POINTER for
// a null out pointer.
inline HRESULT ReturnBoxId(const core::zendra::id::BoxId& id, bool addressForm, BSTR* value) {
  if (value == nullptr) return E_POINTER;
  *value = BoxIdToBstr(id, addressForm);
  return *value == nullptr ? E_OUTOFMEMORY : S_OK;
}
