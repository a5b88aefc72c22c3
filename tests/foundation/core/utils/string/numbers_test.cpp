/*
 * Checks Stod and Stoi against the behaviour of the standard conversions. Both skip leading
 * whitespace, read the longest leading number and ignore any tail. Stod also accepts hexadecimal,
 * infinity and NaN. Failures raise invalid_argument or out_of_range with fixed messages. The
 * UTF-16 overload of Stod stops at the first non-ASCII unit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "foundation/core/utils/string/numbers.h"

namespace {

using core::utils::string::Stod;
using core::utils::string::Stoi;

TEST(Numbers, StodReadsTheLeadingNumber) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"12abc", 12.0},   {" \t\n3.5", 3.5}, {"+2.25e1", 22.5}, {"-0.5", -0.5}, {"1234,50", 1234.0},
      {".5", 0.5},       {"5.", 5.0},       {"1e", 1.0},       {"1e+x", 1.0},  {"0x1A", 26.0},
      {"-0X.8p1", -1.0}, {"0x", 0.0},       {"0xg", 0.0},      {"0x-1", 0.0},  {"100.25 руб", 100.25},
  };
  // "1234,50" gives 1234 because a comma is not a decimal point. "1e" and "1e+x" drop the
  // incomplete exponent. "0x", "0xg" and "0x-1" read just the leading zero.
  for (const auto& c : cases) EXPECT_EQ(Stod(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(Stod("-Infinity")));
  EXPECT_TRUE(std::isnan(Stod("nan(1)")));
}

TEST(Numbers, StodFailsAsTheStandardConversion) {
  // None of these starts with digits after at most one sign: "- 1" has a space after its sign, and
  // ",5" starts with a comma.
  for (const char* text : {"", "   ", "abc", "+-1", "--1", "- 1", ",5", "е5"}) {
    try {
      Stod(text);
      ADD_FAILURE() << text;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "invalid stod argument") << text;
    }
  }
  // Overflow in either direction counts as out of range. So does underflow: 1e-310 is subnormal
  // and is still rejected, as is 1e-400, which underflows to zero.
  for (const char* text : {"1e999", "-1e999", "0x1p99999", "1e-310", "1e-400"}) {
    try {
      Stod(text);
      ADD_FAILURE() << text;
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "stod argument out of range") << text;
    }
  }
}

TEST(Numbers, StodOfUtf16StopsAtTheFirstNonAsciiUnit) {
  EXPECT_EQ(Stod(u" 12.5руб"), 12.5);
  // U+00A0 is the no-break space, a non-ASCII unit, so reading ends after the 7.
  EXPECT_EQ(Stod(u"7\u00A08"), 7.0);
  EXPECT_THROW(Stod(u"двенадцать"), std::invalid_argument);
}

TEST(Numbers, StoiReadsBaseTenIntegers) {
  EXPECT_EQ(Stoi("643 RUB"), 643);
  EXPECT_EQ(Stoi("  -12"), -12);
  EXPECT_EQ(Stoi("+7"), 7);
  // Only base ten is read: "0x10" yields the leading 0 and stops at x.
  EXPECT_EQ(Stoi("0x10"), 0);
  EXPECT_EQ(Stoi("2147483647"), 2147483647);
  EXPECT_EQ(Stoi("-2147483648"), -2147483647 - 1);
  // Plain digits of every length, with leading zeros and a tail after them.
  for (const std::string digits : {"7", "0", "007", "12345678", "123456789", "000000000", "999999999", "1234567890"}) {
    EXPECT_EQ(Stoi(digits), std::stoi(digits)) << digits;
    // Each length is compared with std::stoi, both alone and with a letter or space after the
    // digits, so the tail never changes the value.
    EXPECT_EQ(Stoi(digits + "x"), std::stoi(digits)) << digits;
    EXPECT_EQ(Stoi(digits + " "), std::stoi(digits)) << digits;
  }
  for (const char* text : {"", "x1", "+-1", " - 1"}) {
    try {
      Stoi(text);
      ADD_FAILURE() << text;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "invalid stoi argument") << text;
    }
  }
  // One past each end of int, and a value too large even for 64 bits, all overflow.
  for (const char* text : {"2147483648", "-2147483649", "99999999999999999999"}) {
    try {
      Stoi(text);
      ADD_FAILURE() << text;
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "stoi argument out of range") << text;
    }
  }
}

}  // namespace
