/*
 * Every public helper here routes through AddFunction, passing fixed invoke kind, result type and
 * parameter types. AddFunction fills one FUNCDESC, adds it at the index, and then names the
 * function and, on request, its parameters. LoadDispatchTypeInfo is separate: it fetches
 * IDispatch's type information from the standard OLE type library.
 */
#include "core/content/representation/type_description.h"

#include "platform/oleauto.h"

namespace core::zendra::content::representation::xsd {
namespace {

HRESULT AddFunction(ICreateTypeInfo* info, UINT index, MEMBERID memid, INVOKEKIND kind, VARTYPE result,
                    const std::vector<VARTYPE>& params, const std::u16string& name, bool nameParams) {
  if (info == nullptr) return E_INVALIDARG;
  // The description points into this vector's buffer, so the vector must outlive the AddFuncDesc
  // call.
  std::vector<ELEMDESC> elements(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    elements[i].tdesc.vt = params[i];
    elements[i].paramdesc.wParamFlags = PARAMFLAG_FIN;
  }
  FUNCDESC description{};
  description.memid = memid;
  description.funckind = FUNC_DISPATCH;
  description.invkind = kind;
  description.callconv = CC_STDCALL;
  description.cParams = static_cast<SHORT>(elements.size());
  // With no parameters the pointer is null, matching cParams of zero.
  description.lprgelemdescParam = elements.empty() ? nullptr : elements.data();
  description.elemdescFunc.tdesc.vt = result;
  HRESULT hr = info->AddFuncDesc(index, &description);
  if (FAILED(hr)) return hr;

  // The static string and `name` both outlive the names vector, which holds only pointers into
  // their buffers; const_cast is needed because LPOLESTR is non-const.
  static const std::u16string kParamName = u"val";
  std::vector<LPOLESTR> names{platform::as_wide(const_cast<char16_t*>(name.c_str()))};
  // With nameParams false only the function's name is passed (count 1); with it true and two
  // parameters, names becomes {name, "val", "val"} (count 3).
  if (nameParams) names.resize(1 + params.size(), platform::as_wide(const_cast<char16_t*>(kParamName.c_str())));
  return info->SetFuncAndParamNames(index, names.data(), static_cast<UINT>(names.size()));
}

}  // namespace

HRESULT AddDispatchMethod(ICreateTypeInfo* info, UINT index, MEMBERID memid, const std::u16string& name) {
  return AddFunction(info, index, memid, INVOKE_FUNC, VT_DISPATCH, {}, name, false);
}

HRESULT AddStringPropertyGet(ICreateTypeInfo* info, UINT index, MEMBERID memid, const std::u16string& name) {
  return AddFunction(info, index, memid, INVOKE_PROPERTYGET, VT_BSTR, {}, name, false);
}

HRESULT AddDispatchPropertyGet(ICreateTypeInfo* info, UINT index, MEMBERID memid, const std::u16string& name) {
  return AddFunction(info, index, memid, INVOKE_PROPERTYGET, VT_DISPATCH, {}, name, false);
}

HRESULT AddStringPropertyPut(ICreateTypeInfo* info, UINT index, MEMBERID memid, const std::u16string& name) {
  return AddFunction(info, index, memid, INVOKE_PROPERTYPUT, VT_VOID, {VT_BSTR}, name, false);
}

HRESULT AddStringMethod(ICreateTypeInfo* info, UINT index, MEMBERID memid, const std::u16string& name) {
  return AddFunction(info, index, memid, INVOKE_FUNC, VT_VOID, {VT_BSTR}, name, true);
}

HRESULT AddMethod(ICreateTypeInfo* info, UINT index, const MethodDescription& description) {
  return AddFunction(info, index, description.memid, INVOKE_FUNC, description.result, description.params,
                     description.name, true);
}

HRESULT LoadDispatchTypeInfo(ITypeInfo** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  ITypeLib* library = nullptr;
  HRESULT hr = LoadTypeLib(platform::as_wide(u"stdole32.tlb"), &library);
  if (FAILED(hr)) return hr;
  hr = library->GetTypeInfoOfGuid(IID_IDispatch, out);
  // Under COM rules *out holds its own reference, so the library can be released even on success;
  // hr is returned either way.
  library->Release();
  return hr;
}

}  // namespace core::zendra::content::representation::xsd
