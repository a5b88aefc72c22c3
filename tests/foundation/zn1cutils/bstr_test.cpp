/*
 * Tests that bstr_to_utf8 converts a BSTR by its stored length rather than up to the first NUL.
 * Null and empty input both give an empty string, and an embedded NUL survives into the UTF-8
 * result.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/zn1cutils/bstr.h"
#include "platform/oleauto.h"

namespace {

using namespace std::string_literals;

TEST(BstrToUtf8, ConvertsItsWholeLength) {
  EXPECT_EQ(zn1cutils::bstr_to_utf8(nullptr), "");

  BSTR empty = SysAllocStringLen(u"", 0);
  EXPECT_EQ(zn1cutils::bstr_to_utf8(empty), "");
  SysFreeString(empty);

  // The s suffix keeps the NUL inside both literals.
  const std::u16string text = u"Акт\0сверки"s;
  BSTR with_nul = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  EXPECT_EQ(zn1cutils::bstr_to_utf8(with_nul), "Акт\0сверки"s);
  SysFreeString(with_nul);
}

}  // namespace
