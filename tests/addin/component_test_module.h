#pragma once

// The module of a test program that uses the component's classes in process:
// IDispatch of every class goes through the component's own type library.
// Include it in one source of the program; it waits for the background
// workers before the program ends.

#include <gtest/gtest.h>

#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlbase.h"
#include "support/workers_end.h"

namespace ztest {

class CComponentTestModule : public ATL::CAtlDllModuleT<CComponentTestModule> {
 public:
  DECLARE_LIBID(LIBID_AddInZendraAPILib)
  HRESULT LoadModuleTypeLib(ITypeLib** pptlib) override { return AddInZendraAPILib_LoadTypeLib(pptlib); }
};

inline CComponentTestModule componentTestModule;

}  // namespace ztest
