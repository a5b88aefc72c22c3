/*
 * Checks the text conversions built on the iostreams transforms and the number helpers. ToHex
 * writes two lower-case digits per byte. ToBase64 pads its output, and FromBase64 decodes
 * leniently. FromBase64Transform fails with code 10 on invalid characters while keeping what it
 * already emitted. DoubleToString writes fixed-point text, compared with std::to_chars over random
 * and edge values. Its copying of texts already in its own form is checked through IsFixedForm.
 * The file also checks that DoubleToString ignores the process locale and that GetCodePage ignores
 * case.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"
#include "foundation/iostreams/base64_transform.h"
#include "foundation/iostreams/iostreams_exception.h"

namespace {

using core::utils::string::FromBase64;
using core::utils::string::ToBase64;
using core::utils::string::ToHex;

std::string Decode(std::string_view text) {
  // FromBase64 returns bytes, which are copied into a string so they can be compared with
  // literals.
  const auto bytes = FromBase64(text.data(), text.size());
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The reinterpret_cast passes the string's characters as bytes.
std::string Encode(std::string_view text) { return ToBase64(reinterpret_cast<const std::byte*>(text.data()), text.size()); }

TEST(Hex, LowerCaseHighNibbleFirst) {
  const std::byte bytes[] = {std::byte{0x00}, std::byte{0xAB}, std::byte{0xFF}};
  EXPECT_EQ(ToHex(bytes, 3), "00abff");
  // A null pointer with a count of 0 is accepted and gives an empty string.
  EXPECT_EQ(ToHex(nullptr, 0), "");
  const std::string many(5000, '\x5a');  // more than one buffer of output
  std::string expected;
  for (int i = 0; i < 5000; ++i) expected += "5a";
  EXPECT_TRUE(ToHex(reinterpret_cast<const std::byte*>(many.data()), many.size()) == expected);
}

TEST(Base64, EncodesWithPadding) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}, {"\xff\xfe\xfd", "//79"}};
  // Three bytes become four characters, and one or two trailing bytes are padded with = up to a
  // full group of four.
  for (const auto& [plain, encoded] : cases) EXPECT_EQ(Encode(plain), encoded) << plain;
}

TEST(Base64, Decodes) {
  const std::pair<const char*, const char*> cases[] = {
      {"YWJj", "abc"},  {"YWJj===", "abc"}, {"YWI=", "ab"},       {"YWI", "ab"},   {"YQ==", "a"},
      {"YQ", "a"},      {"", ""},           {"===", ""},          {" \r\n", ""},   {"Y W\tJ\r\nj", "abc"},
      {"//79", "\xff\xfe\xfd"},
  };
  // Padding may be missing or extra and whitespace is skipped anywhere, so "YWI" decodes as ab
  // while "===" and whitespace alone decode as empty.
  for (const auto& [encoded, plain] : cases) EXPECT_EQ(Decode(encoded), plain) << encoded;
}

TEST(Base64, RoundTripsAcrossBufferSizes) {
  std::string data;
  // i * 7 runs through every byte value within each 256 steps, and i / 256 shifts that pattern on
  // each round.
  for (int i = 0; i < 20000; ++i) data += static_cast<char>(i * 7 + i / 256);
  EXPECT_EQ(Decode(Encode(data)), data);
}

TEST(Base64, InvalidCharactersFail) {
  // "=" inside, URL-safe letters, a lone final character, an invalid final group.
  for (const char* text : {"YW=j", "YW-j", "YW_j", "YWJjY", "YWJj*Q", "YWJjY*"}) {
    try {
      Decode(text);
      ADD_FAILURE() << text;
    } catch (const iostreams::IOStreamsException& e) {
      EXPECT_EQ(e.code, 10) << text;
      EXPECT_STREQ(e.what(), "IOSTREAMS[0x0000000A] invalid base64 string character");
    }
  }
}

TEST(Base64, DecodingFailureKeepsWhatWasDecodedInTheSink) {
  iostreams::FromBase64Transform<char> transform;
  std::string out;
  const iostreams::Sink sink = [&](const char* data, unsigned int n) { out.append(data, n); };
  transform.transform("YWJj", 4, sink);
  EXPECT_THROW(transform.transform("Y*Jj", 4, sink), iostreams::IOStreamsException);
  // The first piece is decoded in full before the second fails, and the sink keeps that output.
  EXPECT_EQ(out, "abc");
}

TEST(Base64, PaddingIsDroppedAtTheEndOfEachPiece) {
  iostreams::FromBase64Transform<char> transform;
  std::string out;
  const iostreams::Sink sink = [&](const char* data, unsigned int n) { out.append(data, n); };
  transform.transform("YW", 2, sink);
  // The group split across pieces, "YW" then "Jj", is carried over, and the trailing CR LF is
  // skipped.
  transform.transform("Jj\r\n", 4, sink);
  transform.transform("YQ==", 4, sink);
  transform.finish(sink);
  // Padding closes a group inside its own piece, so "YQ==" adds a after abc.
  EXPECT_EQ(out, "abca");
}

TEST(DoubleToString, FixedPointWithOrWithoutTrailingZeros) {
  struct Case {
    double value;
    int precision;
    bool keep;
    const char* text;
  } cases[] = {
      {2.5, 2, false, "2.5"},   {2.5, 2, true, "2.50"},  {100, 0, false, "100"},  {0, 3, false, "0"},
      {100.5, 2, false, "100.5"}, {100, 2, false, "100"}, {-0.1, 2, false, "-0.1"}, {1234567.891, 11, false, "1234567.89100000006"},
      {0.125, 2, true, "0.12"},
      // A total that rounds to zero from below is plain zero, never "-0".
      {0.3 - (0.1 + 0.2), 2, false, "0"}, {-1e-9, 2, true, "0.00"}, {-0.0, 0, false, "0"}, {-0.4, 0, false, "0"},
  };
  // 1234567.891 at 11 decimals shows the digits of the exact binary value past the fifteenth.
  // 0.125 at 2 rounds the tie to even, giving 0.12. Without keep, trailing zeros and then a bare
  // point are dropped.
  for (const auto& c : cases)
    EXPECT_EQ(core::utils::string::DoubleToString(c.value, c.precision, c.keep), c.text) << c.value;
}

// Up to three decimals are written without the standard formatter; they
// must round exactly as it does, ties to even on the exact binary value, and
// lose the same trailing zeros.
TEST(DoubleToString, ShortFractionsRoundAsTheStandardFormatter) {
  // The list holds ties such as 0.125 and 2.5, values such as 2.675 whose binary form lies just
  // below the decimal, the smallest subnormal, integers around 2^53, infinity and NaN.
  std::vector<double> values = {0.125, 0.375, 2.5, 3.5, 0.0625, 2.675, 1.005, 0.0005, 5e-324, 1e-300, 0.5,
                                4503599627370495.5, 9007199254740991.0, 9007199254740992.0, 1e300,
                                std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 random(7);
  for (int at = 0; at < 20000; ++at) {
    const auto bits = random();
    double any;
    // memcpy turns random bits into a double, which reaches every exponent, subnormals and NaNs.
    std::memcpy(&any, &bits, sizeof any);
    values.push_back(any);
    // These add values with three decimals below 100000 and exact sixteenths, which exercise the
    // short-fraction path and exact ties.
    values.push_back(static_cast<double>(static_cast<std::int64_t>(bits % 100000000)) / 1000);
    values.push_back(static_cast<double>(static_cast<std::int64_t>(bits % 100000000)) / 16);
  }
  for (const double magnitude : values) {
    for (const double value : {magnitude, -magnitude}) {
      for (int precision = 0; precision <= 4; ++precision) {
        char buffer[400];
        // std::to_chars in fixed format rounds the exact binary value, which makes it the
        // reference here.
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision).ptr;
        std::string expected(buffer, end);
        // to_chars keeps the minus on results such as -0.00, while DoubleToString writes none, so
        // the reference drops it.
        if (expected.starts_with('-') && expected.find_first_not_of("0.", 1) == std::string::npos)
          expected.erase(0, 1);
        EXPECT_EQ(core::utils::string::DoubleToString(value, precision, true), expected) << value;
        if (expected.find('.') != std::string::npos) {
          // Without keep, trailing zeros go and then a lone point, as 2.50 becomes 2.5 and 100.00
          // becomes 100.
          expected.erase(expected.find_last_not_of('0') + 1);
          if (expected.back() == '.') expected.pop_back();
        }
        EXPECT_EQ(core::utils::string::DoubleToString(value, precision, false), expected) << value;
      }
    }
  }
}

// A text taken for the formatter's own is copied instead of formatting the
// number read from it: it must be exactly what the formatter writes.
TEST(DoubleToString, FixedFormsAreWhatItWrites) {
  using core::utils::string::DoubleToString;
  using core::utils::string::IsFixedForm;
  using core::utils::string::Stod;
  const struct {
    const char* text;
    int precision;
    bool fixed;
  } cases[] = {
      {"0", 0, true}, {"7", 3, true}, {"-7", 2, true}, {"0.5", 1, true}, {"-0.5", 2, true}, {"12.345", 3, true},
      {"99.99", 2, true}, {"1149.89", 2, true}, {"999999999999.999", 3, true}, {"-9999999999999.99", 2, true},
      {"999999999999999", 0, true},
      // Written otherwise, or not by this formatter at all.
      {"", 2, false}, {"-", 2, false}, {"-0", 2, false}, {"00", 2, false}, {"01.5", 2, false}, {"+1", 2, false},
      {"1.50", 2, false}, {"1.", 2, false}, {".5", 2, false}, {"1.234", 2, false}, {"1.5", 0, false},
      {"1e3", 3, false}, {" 1", 3, false}, {"1 ", 3, false}, {"1,5", 3, false}, {"1.2.3", 3, false},
      {"0x10", 3, false}, {"inf", 3, false}, {"nan", 3, false}, {"-0.0", 3, false}, {"0.0", 3, false},
      {"1.5", 4, false}, {"1", -1, false},
      // Past fifteen digits the nearest double may round to other digits.
      {"1234567890123.45", 3, false}, {"9999999999999.999", 3, false}, {"1000000000000000", 0, false},
  };
  for (const auto& c : cases) {
    // IsFixedForm must give the expected verdict for every text; only the accepted ones must come
    // back unchanged through Stod and DoubleToString.
    EXPECT_EQ(IsFixedForm(c.text, c.precision), c.fixed) << c.text << " " << c.precision;
    if (c.fixed) {
      EXPECT_EQ(DoubleToString(Stod(c.text), c.precision, false), c.text) << c.text;
    }
  }
  // Every text of digits, sign and point taken for a fixed form is one, at
  // the edges of the digit count and of ties too.
  std::mt19937_64 random(11);
  int taken = 0;
  for (int at = 0; at < 200000; ++at) {
    // A quarter of the texts get a minus sign. They have 1 to 16 whole digits and 0 to 4 decimals,
    // and the last decimal is often 5, which reaches both the digit limit and ties.
    std::string text = random() % 4 == 0 ? "-" : "";
    const int whole = 1 + static_cast<int>(random() % 16);
    for (int digit = 0; digit < whole; ++digit) text += static_cast<char>('0' + random() % 10);
    if (const int fraction = static_cast<int>(random() % 5); fraction > 0) {
      text += '.';
      for (int digit = 0; digit < fraction; ++digit)
        text += static_cast<char>(digit + 1 == fraction && random() % 2 ? '5' : '0' + random() % 10);
    }
    for (int precision = 0; precision <= 3; ++precision) {
      // Many random texts are rejected, for instance for leading zeros or for more decimals than
      // the precision allows; only the accepted ones must round-trip.
      if (!IsFixedForm(text, precision)) continue;
      ++taken;
      ASSERT_EQ(DoubleToString(Stod(text), precision, false), text) << precision;
    }
  }
  // At least 10000 accepted texts show that the round trip was really exercised.
  EXPECT_GT(taken, 10000);
}

TEST(DoubleToString, IgnoresTheProcessLocale) {
  // setlocale returns storage that a later call may overwrite, so the name is copied before
  // switching.
  const std::string earlier = std::setlocale(LC_ALL, nullptr);
  // This locale uses a comma as decimal separator. If it is not installed, setlocale fails and the
  // check runs in the previous locale.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(core::utils::string::DoubleToString(1.5, 1, true), "1.5");
  std::setlocale(LC_ALL, earlier.c_str());
}

TEST(GetCodePage, LooksNamesUpWithoutRegardToCase) {
  EXPECT_EQ(core::utils::string::GetCodePage("Windows-1251"), 1251u);
  EXPECT_EQ(core::utils::string::GetCodePage("WINDOWS-1251"), 1251u);
  EXPECT_EQ(core::utils::string::GetCodePage("UTF-8"), 65001u);
  EXPECT_EQ(core::utils::string::GetCodePage("koi8-u"), 21866u);
  // Names that the lookup does not know, such as latin1, give nullopt rather than a default page.
  EXPECT_EQ(core::utils::string::GetCodePage("latin1"), std::nullopt);
}

}  // namespace
