#include <gtest/gtest.h>

#include "platform/win_types.h"

// The platform is LLP64: these widths are what a host written against the
// platform's shapes expects.
TEST(WinTypes, WidthsMatchThePlatform) {
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(ULONG), 4u);
  EXPECT_EQ(sizeof(DWORD), 4u);
  EXPECT_EQ(sizeof(HRESULT), 4u);
  EXPECT_EQ(sizeof(INT), 4u);
  EXPECT_EQ(sizeof(WCHAR), 2u);
  EXPECT_EQ(sizeof(LONGLONG), 8u);
  EXPECT_EQ(sizeof(ULONG_PTR), sizeof(void*));
}

TEST(WinTypes, HresultHelpers) {
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_EQ(HRESULT_FROM_WIN32(2), static_cast<HRESULT>(0x80070002u));
  EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
  EXPECT_EQ(MAKE_HRESULT(1, FACILITY_ITF, 0x5E8), static_cast<HRESULT>(0x800405E8u));
}
