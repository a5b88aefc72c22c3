/*
 * Describes one FUNCDESC held by a FuncDescHolder: its name comes from the type's name table, and
 * its parameter and result types become VARENUM names through VarTypeName.
 */
#include "addin/reflection/method_desc.h"

#include <utility>

#include "addin/reflection/failure.h"
#include "addin/support/value_collection.h"

using addin::details::ComResult;

ATL::CComPtr<IMethodDesc> CMethodDesc::Create(addin::details::FuncDescHolder function) {
  auto [itf, desc] = CreateInstance();
  desc->function_ = std::move(function);
  return itf;
}

STDMETHODIMP CMethodDesc::get_Name(BSTR* value) {
  if (value == nullptr) return E_POINTER;
  ComResult<ATL::CComBSTR> name = addin::details::GetFirstName(function_);
  // A name that cannot be read is reported as E_FAIL, and the system code in the failure is
  // dropped.
  if (!name.has_value()) return E_FAIL;
  *value = name.value().Detach();
  return S_OK;
}

STDMETHODIMP CMethodDesc::get_Args(IValueCollection** value) {
  if (value == nullptr) return E_POINTER;
  try {
    auto [types, list] = CValueCollection::CreateInstance();
    for (SHORT i = 0; i < function_->cParams; ++i) {
      // Only the top-level vt is named, so a pointer parameter reads as VT_PTR whatever it points
      // to.
      std::u16string name = addin::details::VarTypeName(function_->lprgelemdescParam[i].tdesc.vt);
      list->Add(ATL::CComVariant(platform::as_wide(name.c_str())));
    }
    *value = types.Detach();
    return S_OK;
  } catch (...) {
    return addin::details::FailureOf(std::current_exception());
  }
}

STDMETHODIMP CMethodDesc::get_RetVal(BSTR* value) {
  if (value == nullptr) return E_POINTER;
  std::u16string name = addin::details::VarTypeName(function_->elemdescFunc.tdesc.vt);
  // Passing the explicit length means an unnamed type yields an empty BSTR rather than a null one.
  BSTR text = SysAllocStringLen(platform::as_wide(name.data()), static_cast<UINT>(name.size()));
  if (text == nullptr) return E_OUTOFMEMORY;
  *value = text;
  return S_OK;
}
