#pragma once

// Function descriptions of the dynamic content object's type information:
// each helper fills one FUNCDESC (FUNC_DISPATCH, CC_STDCALL, every parameter
// [in]), adds it at `index` with AddFuncDesc and then names it with
// SetFuncAndParamNames; a failing AddFuncDesc is returned without the naming.

#include <string>
#include <vector>

#include "platform/oaidl.h"

namespace core::zendra::content::representation::xsd {

// Method without parameters returning VT_DISPATCH; named `name`.
HRESULT AddDispatchMethod(ICreateTypeInfo* info, UINT index, MEMBERID memid, const std::u16string& name);
// Property get returning VT_BSTR; named `name`.
HRESULT AddStringPropertyGet(ICreateTypeInfo* info, UINT index, MEMBERID memid, const std::u16string& name);
// Property get returning VT_DISPATCH; named `name`.
HRESULT AddDispatchPropertyGet(ICreateTypeInfo* info, UINT index, MEMBERID memid, const std::u16string& name);
// Property put of one VT_BSTR, returning VT_VOID; named `name` (its parameter is not).
HRESULT AddStringPropertyPut(ICreateTypeInfo* info, UINT index, MEMBERID memid, const std::u16string& name);
// Method of one VT_BSTR returning VT_VOID; named `name`, its parameter "val".
HRESULT AddStringMethod(ICreateTypeInfo* info, UINT index, MEMBERID memid, const std::u16string& name);

struct MethodDescription {
  std::u16string name;
  MEMBERID memid = 0;
  VARTYPE result = VT_EMPTY;
  std::vector<VARTYPE> params;
};
// Method with the given result and parameter types; named `name`, every
// parameter "val".
HRESULT AddMethod(ICreateTypeInfo* info, UINT index, const MethodDescription& description);

// The type information of IDispatch, from the system library "stdole32.tlb"
// (LoadTypeLib, GetTypeInfoOfGuid). The caller releases *out.
HRESULT LoadDispatchTypeInfo(ITypeInfo** out);

}  // namespace core::zendra::content::representation::xsd
