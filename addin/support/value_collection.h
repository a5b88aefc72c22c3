#pragma once

#include <cstddef>
#include <vector>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

// A list of values returned to the host: filled once by the code that makes
// it, then only read, by index from 0 or with the host's for-each loop.
class CValueCollection : public ComClassBase<CValueCollection, IValueCollection> {
 public:
  static ATL::CComPtr<IValueCollection> Create();

  // Appends a copy of the value; VT_EMPTY is skipped. A failing copy raises
  // ATL::CAtlException and appends nothing.
  HRESULT Add(const VARIANT& value);
  // The same, taking the value over instead of copying it.
  HRESULT Add(ATL::CComVariant&& value);
  // Room for `count` items, for a maker that knows how many it adds.
  void Reserve(std::size_t count) { items_.reserve(count); }

  // A new collection holding copies of the items (for the enumerator's Clone).
  virtual HRESULT Clone(IValueCollection** result);

  STDMETHOD(get_Count)(INT* value) override;
  STDMETHOD(GetItem)(INT index, VARIANT* value) override;
  STDMETHOD(get__NewEnum)(IUnknown** value) override;

 private:
  std::vector<ATL::CComVariant> items_;
};
