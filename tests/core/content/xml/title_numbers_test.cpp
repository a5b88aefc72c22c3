// Number texts of titles read as Stod reads them, bit for bit, with the same
// errors.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>
#include <algorithm>

#include "core/content/xml/title_xml.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"

namespace {

namespace content = core::zendra::content;
using core::utils::string::Stod;

std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// What Stod answers: its value's bits, or the kind of its error.
std::string Outcome(double (*read)(std::string_view), const std::string& text) {
  try {
    return std::to_string(Bits(read(text)));
  } catch (const std::invalid_argument& error) {
    return std::string("invalid: ") + error.what();
  } catch (const std::out_of_range& error) {
    return std::string("range: ") + error.what();
  }
}

double ReadStod(std::string_view text) { return Stod(text); }

TEST(TitleNumbers, ReadAsStodReadsThem) {
  const std::string cases[] = {
      "0", "00", "7", "12.345", "99.99", "0.1", "0.3", "1149.89", "5749450", "0.000", "007.50",
      "123456789012345", "1234567.89012345", "1234567890123456", "0.0000000000000001", "9007199254740993",
      "1.", ".5", "1..2", "1.2.3", "12,5", "1e3", "1E-2", " 1.5", "1.5 ", "+1", "-1.25", "-0", "0x1A", "inf", "nan",
      "", ".", "-", "abc", "1e400", "1e-400", "\xD0\x96",
  };
  for (const auto& text : cases) EXPECT_EQ(Outcome(content::XmlNumber, text), Outcome(ReadStod, text)) << text;
}

// Decimals of every length up to the limit and a little past it, with the
// point anywhere: the values that meet rounding.
TEST(TitleNumbers, RandomDecimalsRoundAsStodRoundsThem) {
  std::mt19937_64 random(12);
  for (int k = 0; k < 20000; ++k) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string text;
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    if (digits > 1 && random() % 4 != 0) text.insert(1 + random() % (digits - 1), 1, '.');
    ASSERT_EQ(Outcome(content::XmlNumber, text), Outcome(ReadStod, text)) << text;
  }
}

// Read with the question whether the text is the formatter's own: the same
// value, and the answer IsFixedForm gives, for texts it reads itself and
// for those it leaves to Stod.
TEST(TitleNumbers, FixedFormsAreFoundWhileReading) {
  std::vector<std::string> texts = {
      "0", "00", "7", "0.5", "0.50", "12.345", "12.3456", "99.99", "01.5", "1149.89", "-1.25", "-0", "+1",
      "1.", ".5", "1e3", "123456789012.345", "1234567890123.45", "999999999999999", "1000000000000000", "",
  };
  std::mt19937_64 random(13);
  for (int k = 0; k < 20000; ++k) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string text = random() % 8 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    if (digits > 1 && random() % 4 != 0) text.insert(text.size() - 1 - random() % std::min(digits - 1, 4), 1, '.');
    texts.push_back(text);
  }
  for (const auto& text : texts) {
    for (int decimals = 0; decimals <= 3; ++decimals) {
      const std::string expected = Outcome(ReadStod, text);
      // Set to the wrong answer first, so that a reading that leaves it is caught.
      bool fixed = !core::utils::string::IsFixedForm(text, decimals);
      std::string outcome;
      try {
        outcome = std::to_string(Bits(content::XmlNumber(text, decimals, fixed)));
      } catch (const std::exception&) {
        outcome = "failed";
      }
      if (expected.find_first_not_of("0123456789") != std::string::npos) {
        ASSERT_EQ(outcome, "failed") << text;
        continue;
      }
      ASSERT_EQ(outcome, expected) << text;
      ASSERT_EQ(fixed, core::utils::string::IsFixedForm(text, decimals)) << text << " " << decimals;
    }
  }
}

}  // namespace
