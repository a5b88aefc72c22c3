#pragma once

// The component's module as a benchmark program needs it: the objects take
// their locks on it and read their type information through it.

#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlbase.h"

class CBenchModule : public ATL::CAtlDllModuleT<CBenchModule> {
 public:
  DECLARE_LIBID(LIBID_AddInZendraAPILib)
  HRESULT LoadModuleTypeLib(ITypeLib** pptlib) override { return AddInZendraAPILib_LoadTypeLib(pptlib); }
};
inline CBenchModule BenchModule;
