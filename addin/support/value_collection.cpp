/*
 * Keeps a vector of CComVariant items that the maker appends to and the host reads. GetItem copies
 * items out by zero-based index. get__NewEnum returns a CEnumVariant that reads this collection
 * through its interface, and Clone gives that enumerator's Clone a separate copy of the items.
 */
#include "addin/support/value_collection.h"

#include <utility>

#include "addin/support/enum_variant.h"
#include "foundation/core/utils/exception/exception.h"

ATL::CComPtr<IValueCollection> CValueCollection::Create() { return CreateInstance().first; }

HRESULT CValueCollection::Add(const VARIANT& value) {
  // Skipping VT_EMPTY means Count includes only set values. For example, adding an empty value, 1
  // and another empty value gives a Count of 1.
  if (value.vt == VT_EMPTY) return S_OK;
  items_.emplace_back(value);
  return S_OK;
}

HRESULT CValueCollection::Add(ATL::CComVariant&& value) {
  if (value.vt == VT_EMPTY) return S_OK;
  items_.push_back(std::move(value));
  return S_OK;
}

HRESULT CValueCollection::Clone(IValueCollection** result) {
  try {
    auto [copy, object] = CreateInstance();
    object->items_ = items_;
    if (result == nullptr) return E_POINTER;
    *result = copy.Detach();
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ValueCollection.Clone");
  }
}

STDMETHODIMP CValueCollection::get_Count(INT* value) {
  if (value == nullptr) return E_POINTER;
  *value = static_cast<INT>(items_.size());
  return S_OK;
}

STDMETHODIMP CValueCollection::GetItem(INT index, VARIANT* value) {
  try {
    // With 3 items, the indexes -1 and 3 both raise E_COM_COLLECTION_INDEX, which ReportError
    // turns into the returned HRESULT.
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) {
      throw core::utils::exception::Exception(addin::errors::E_COM_COLLECTION_INDEX);
    }
    ATL::CComVariant copy(items_[static_cast<std::size_t>(index)]);
    if (value == nullptr) return E_POINTER;
    // Detach hands the copy over to the caller's VARIANT, and the caller then owns it.
    return copy.Detach(value);
  } catch (...) {
    return ReportError(std::current_exception(), u"ValueCollection.GetItem");
  }
}

STDMETHODIMP CValueCollection::get__NewEnum(IUnknown** value) {
  try {
    // The enumerator holds a reference to this collection, so the collection outlives the loop
    // even if the host drops it.
    ATL::CComPtr<IEnumVARIANT> enumerator = CEnumVariant::Create(this);
    return enumerator->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(value));
  } catch (...) {
    return ReportError(std::current_exception(), u"ValueCollection._NewEnum");
  }
}
