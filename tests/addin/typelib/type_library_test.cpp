#include <gtest/gtest.h>

#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlcomcli.h"

// The component's type library loads from its compiled data, version 1.0.
TEST(ComponentTypeLibrary, LoadsAsVersionOneZero) {
  ATL::CComPtr<ITypeLib> lib;
  ASSERT_EQ(AddInZendraAPILib_LoadTypeLib(&lib), S_OK);
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, LIBID_AddInZendraAPILib);
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  lib->ReleaseTLibAttr(attr);
}
