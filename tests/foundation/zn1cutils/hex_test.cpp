/*
 * Checks the hex helpers both ways: a character to its value, in either letter case, and a value
 * to its lowercase digit, plus the exact exception text that bad input in each direction gives.
 */
#include <gtest/gtest.h>

#include "foundation/zn1cutils/hex.h"
#include "foundation/zn1cutils/utils_exception.h"

namespace {

TEST(HexDigits, ValuesAndDigits) {
  EXPECT_EQ(zn1cutils::hex_digit_value('7'), 7);
  EXPECT_EQ(zn1cutils::hex_digit_value('B'), 11);
  EXPECT_EQ(zn1cutils::hex_digit_value('b'), 11);
  EXPECT_EQ(zn1cutils::hex_digit_value('0'), 0);
  EXPECT_EQ(zn1cutils::hex_digit_value('F'), 15);
  EXPECT_EQ(zn1cutils::hex_digit(10), 'a');
  EXPECT_EQ(zn1cutils::hex_digit(15), 'f');
  EXPECT_EQ(zn1cutils::hex_digit(0), '0');
}

TEST(HexDigits, RejectsWhatIsNotHex) {
  // Each character sits just outside a digit or letter range ('/' before '0', ':' after '9', '@'
  // and '`' before the letters), so a range test that is off by one fails here.
  for (char c : {'g', ' ', 'G', '/', ':', '@', '`', '\0'}) {
    try {
      zn1cutils::hex_digit_value(c);
      ADD_FAILURE() << int(c);
    } catch (const zn1cutils::details::error::UtilsException& e) {
      EXPECT_STREQ(e.what(), "ZNUTILS[0x00000005] Can't convert char to hex number");
    }
  }
  try {
    zn1cutils::hex_digit(16);
    ADD_FAILURE();
  } catch (const zn1cutils::details::error::UtilsException& e) {
    EXPECT_STREQ(e.what(), "ZNUTILS[0x00000006] Number isn't hex");
  }
}

}  // namespace
