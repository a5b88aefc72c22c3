/*
 * Checks how Result reports each of its three states through move_to, and that current_module
 * names the executable the library is linked into.
 */
#include <gtest/gtest.h>

#include "foundation/zn1cutils/module.h"
#include "foundation/zn1cutils/result.h"
#include "platform/libloaderapi.h"

namespace {

TEST(Result, HoldsAValueAnErrorOrNothing) {
  int out = 1;
  // move_to writes out only when there is a value and returns S_OK; an error returns its own
  // HRESULT and an empty Result returns S_FALSE, and both leave out at 5.
  zn1cutils::Result<int> value(5);
  EXPECT_TRUE(value.has_value());
  EXPECT_EQ(value.move_to(out), S_OK);
  EXPECT_EQ(out, 5);

  zn1cutils::Result<int> error(zn1cutils::ResultError{E_FAIL, 126});
  EXPECT_TRUE(error.has_error());
  EXPECT_EQ(error.error().system_code, 126u);
  EXPECT_EQ(error.move_to(out), E_FAIL);
  EXPECT_EQ(out, 5);

  zn1cutils::Result<int> nothing;
  EXPECT_TRUE(nothing.empty());
  EXPECT_EQ(nothing.move_to(out), S_FALSE);
  EXPECT_EQ(out, 5);
}

TEST(CurrentModule, IsTheModuleThatHoldsTheCode) {
  const auto module = zn1cutils::current_module();
  ASSERT_TRUE(module.has_value());
  // The library is linked into this test program.
  char16_t path[4096];
  const DWORD length = GetModuleFileNameW(module.value(), path, 4096);
  char16_t program[4096];
  // A null module asks for the running program's own file, so equal paths show that current_module
  // found the executable itself.
  const DWORD program_length = GetModuleFileNameW(nullptr, program, 4096);
  EXPECT_EQ(std::u16string(path, length), std::u16string(program, program_length));
}

}  // namespace
