/*
 * Implements the type description that the reflector hands out. Name listings and lookups walk the
 * held ITypeInfo through FunctionRange and FindFunction. InvokeMethod, SetProperty and GetProperty
 * go through the held IDispatch instead, and first resolve each name to a DISPID with
 * GetIDsOfNames. Create sets both references once, and the object keeps them for its whole life.
 * Method descriptions and argument packs are separate objects that the host gets from
 * GetMethodDesc and CreateArgs and then passes back to InvokeMethod.
 */
#include "addin/reflection/type_desc.h"

#include <vector>

#include "addin/details/conversions.h"
#include "addin/reflection/arg_pack.h"
#include "addin/reflection/failure.h"
#include "addin/reflection/method_desc.h"
#include "addin/reflection/type_info_helpers.h"
#include "addin/support/value_collection.h"

using addin::details::ComResult;
using addin::details::FuncDescHolder;

ATL::CComPtr<ITypeDesc> CTypeDesc::Create(IDispatch* object, ITypeInfo* typeInfo) {
  auto [itf, desc] = CreateInstance();
  // Assigning to the CComPtr members takes a reference to each object, so the caller keeps its
  // own.
  desc->object_ = object;
  desc->typeInfo_ = typeInfo;
  return itf;
}

STDMETHODIMP CTypeDesc::GetInterfaceName(BSTR* result) {
  if (result == nullptr) return E_POINTER;
  BSTR name = nullptr;
  // MEMBERID_NIL asks for the documentation of the type itself, and only the name is requested.
  if (FAILED(typeInfo_->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr))) return E_FAIL;
  *result = name;
  return S_OK;
}

HRESULT CTypeDesc::ListNames(bool (*kind)(const FUNCDESC&), IValueCollection** result) {
  if (result == nullptr) return E_POINTER;
  try {
    auto [names, list] = CValueCollection::CreateInstance();
    addin::details::FunctionRange range(typeInfo_);
    // The iterator defines only ==, which is why the comparison is negated.
    for (auto at = range.begin(), end = range.end(); !(at == end); ++at) {
      ComResult<FuncDescHolder>& function = *at;
      if (!function.has_value()) continue;
      const FUNCDESC& description = *function.value().get();
      if (!kind(description) || !addin::details::IsVisible(description)) continue;
      ComResult<ATL::CComBSTR> name = addin::details::GetFirstName(function.value());
      // A description that fails to load is skipped above, but an unreadable name aborts the whole
      // listing with E_FAIL.
      if (!name.has_value()) return E_FAIL;
      list->Add(ATL::CComVariant(static_cast<LPCOLESTR>(name.value().m_str)));
    }
    *result = names.Detach();
    return S_OK;
  } catch (...) {
    return addin::details::FailureOf(std::current_exception());
  }
}

STDMETHODIMP CTypeDesc::GetPropertiesNames(IValueCollection** result) {
  return ListNames(addin::details::IsPropertyGetter, result);
}

STDMETHODIMP CTypeDesc::GetMethodsNames(IValueCollection** result) {
  return ListNames(addin::details::IsMethod, result);
}

// FindFunction returns only a match or nothing, never an error, so any failure while searching
// reads as FALSE.
STDMETHODIMP CTypeDesc::HasProperty(BSTR Name, BOOL* result) {
  if (result == nullptr) return E_POINTER;
  *result = ToVariantBool(addin::details::FindFunction(typeInfo_, Name, addin::details::IsPropertyGetter).has_value());
  return S_OK;
}

STDMETHODIMP CTypeDesc::GetPropertyType(BSTR Name, BSTR* result) {
  if (result == nullptr) return E_POINTER;
  ComResult<FuncDescHolder> function = addin::details::FindFunction(typeInfo_, Name, addin::details::IsPropertyGetter);
  if (function.has_error()) return function.error().code;
  // When no visible getter matches, the call returns S_OK and leaves *result as the caller set it.
  if (!function.has_value()) return S_OK;
  std::u16string name = addin::details::VarTypeName(function.value()->elemdescFunc.tdesc.vt);
  BSTR text = SysAllocStringLen(platform::as_wide(name.data()), static_cast<UINT>(name.size()));
  if (text == nullptr) return E_OUTOFMEMORY;
  *result = text;
  return S_OK;
}

STDMETHODIMP CTypeDesc::GetMethodDesc(BSTR Name, IMethodDesc** result) {
  if (result == nullptr) return E_POINTER;
  try {
    ComResult<FuncDescHolder> function = addin::details::FindFunction(typeInfo_, Name, addin::details::IsMethod);
    if (function.has_error()) return function.error().code;
    // When no visible method of that name exists, the call returns S_OK and *result is not
    // written.
    if (!function.has_value()) return S_OK;
    *result = CMethodDesc::Create(std::move(function.value())).Detach();
    return S_OK;
  } catch (...) {
    return addin::details::FailureOf(std::current_exception());
  }
}

STDMETHODIMP CTypeDesc::CreateArgs(IArgPack** result) {
  if (result == nullptr) return E_POINTER;
  try {
    *result = CArgPack::Create().Detach();
    return S_OK;
  } catch (...) {
    return addin::details::FailureOf(std::current_exception());
  }
}

// Resolves the name on the object itself rather than through its type information, using locale 0.
HRESULT CTypeDesc::DispatchIdOf(BSTR name, DISPID* id) {
  LPOLESTR names[] = {name};
  return object_->GetIDsOfNames(IID_NULL, names, 1, 0, id);
}

STDMETHODIMP CTypeDesc::InvokeMethod(BSTR Name, IArgPack* Args, VARIANT* result) {
  try {
    DISPID id = 0;
    HRESULT hr = DispatchIdOf(Name, &id);
    if (FAILED(hr)) return hr;
    std::vector<ATL::CComVariant> arguments;
    if (Args != nullptr) {
      ATL::CComPtr<IValueCollection> list;
      hr = Args->get_Args(&list);
      if (FAILED(hr)) return hr;
      INT count = 0;
      hr = list->get_Count(&count);
      if (FAILED(hr)) return hr;
      // A negative count is clamped to zero, which gives a call with no arguments.
      arguments.resize(static_cast<std::size_t>(count > 0 ? count : 0));
      for (INT i = 0; i < count; ++i) {
        // GetItem writes straight into the vector's variants, so they are released together with
        // the vector after Invoke returns.
        hr = list->GetItem(i, &arguments[static_cast<std::size_t>(i)]);
        if (FAILED(hr)) return hr;
      }
    }
    // Invoke reads its arguments last to first: the first one the host added
    // becomes the method's last parameter.
    DISPPARAMS params{arguments.empty() ? nullptr : static_cast<VARIANTARG*>(arguments.data()), nullptr,
                      static_cast<UINT>(arguments.size()), 0};
    // No exception info and no argument-error index are requested, so only the HRESULT reports a
    // failure.
    return object_->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
  } catch (...) {
    return addin::details::FailureOf(std::current_exception());
  }
}

STDMETHODIMP CTypeDesc::SetProperty(BSTR Name, VARIANT value) {
  DISPID id = 0;
  HRESULT hr = DispatchIdOf(Name, &id);
  if (FAILED(hr)) return hr;
  // A property put must name its single argument DISPID_PROPERTYPUT, so the call passes one
  // argument and one matching named argument.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &named, 1, 1};
  return object_->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

STDMETHODIMP CTypeDesc::GetProperty(BSTR Name, VARIANT* result) {
  DISPID id = 0;
  HRESULT hr = DispatchIdOf(Name, &id);
  if (FAILED(hr)) return hr;
  // A property get is called with no arguments at all.
  DISPPARAMS params{nullptr, nullptr, 0, 0};
  return object_->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &params, result, nullptr, nullptr);
}
