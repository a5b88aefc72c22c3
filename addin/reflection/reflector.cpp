/*
 * Builds a type description for any automation object from the ITypeInfo that GetObjectTypeInfo
 * returns.
 */
#include "addin/reflection/reflector.h"

#include "addin/reflection/failure.h"
#include "addin/reflection/type_desc.h"
#include "addin/reflection/type_info_helpers.h"

STDMETHODIMP CReflector::Describe(IDispatch* val, VARIANT* result) {
  if (result == nullptr) return E_POINTER;
  try {
    addin::details::ComResult<ATL::CComPtr<ITypeInfo>> typeInfo = addin::details::GetObjectTypeInfo(val);
    ATL::CComVariant description;
    // A failed lookup and a hidden type both leave the variant empty, so the call still returns
    // S_OK with VT_EMPTY.
    if (typeInfo.has_value()) {
      ATL::CComPtr<ITypeDesc> desc = CTypeDesc::Create(val, typeInfo.value());
      description = ATL::CComVariant(static_cast<IDispatch*>(desc.p));
    }
    return description.Detach(result);
  } catch (...) {
    return addin::details::FailureOf(std::current_exception());
  }
}
