/*
 * Wraps one entry of a string-to-string map as an IKeyValue. Create copies the key and the value.
 * Each getter returns a new BSTR converted from UTF-8, and a failed conversion becomes an HRESULT
 * through ReportError.
 */
#include "addin/support/key_value.h"

#include "addin/details/conversions.h"

ATL::CComPtr<IKeyValue> CKeyValue::Create(const std::pair<const std::string, std::string>& entry) {
  auto [itf, object] = CreateInstance();
  object->key_ = entry.first;
  object->value_ = entry.second;
  return itf;
}

STDMETHODIMP CKeyValue::get_Key(BSTR* value) {
  try {
    if (value == nullptr) return E_POINTER;
    *value = ToBstr(key_, "UTF-8");
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"KeyValue.Key");
  }
}

STDMETHODIMP CKeyValue::get_Value(BSTR* value) {
  try {
    if (value == nullptr) return E_POINTER;
    *value = ToBstr(value_, "UTF-8");
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"KeyValue.Value");
  }
}
