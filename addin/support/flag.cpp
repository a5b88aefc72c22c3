/*
 * Wraps one entry of a name-to-bool map as an IFlag. Create copies both parts of the entry. The
 * getters return the name as a BSTR converted from UTF-8, and the value through ToVariantBool.
 */
#include "addin/support/flag.h"

#include "addin/details/conversions.h"

ATL::CComPtr<IFlag> CFlag::Create(const std::pair<const std::string, bool>& flag) {
  auto [itf, object] = CreateInstance();
  object->name_ = flag.first;
  object->value_ = flag.second;
  return itf;
}

STDMETHODIMP CFlag::get_Name(BSTR* value) {
  try {
    if (value == nullptr) return E_POINTER;
    *value = ToBstr(name_, "UTF-8");
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"Flag.Name");
  }
}

STDMETHODIMP CFlag::get_Value(BOOL* value) {
  try {
    if (value == nullptr) return E_POINTER;
    *value = ToVariantBool(value_);
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"Flag.Value");
  }
}
