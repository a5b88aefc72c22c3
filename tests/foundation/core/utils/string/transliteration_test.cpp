/*
 * Checks Transliterate, which maps UTF-16 text to ASCII one unit at a time through
 * TransliterationTable and TransliterateChar. Russian letters become Latin spellings such as zh,
 * shh or '' for the hard sign, and listed ASCII characters pass through unchanged. Every other
 * unit becomes #: control characters, punctuation such as commas, slashes and brackets,
 * non-Russian Cyrillic letters, and each half of a surrogate pair.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/core/utils/string/transliteration.h"

namespace {

using core::utils::string::Transliterate;
using core::utils::string::TransliterateChar;
using core::utils::string::TransliterationTable;

TEST(Transliteration, TextsOfTheSystem) {
  struct Case {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"", ""},
      {u"Бухгалтерия предприятия, редакция 3.0", "Bukhgalterija predprijatija# redakcija 3.0"},
      {u"Ёж и ЩУКА", "JOzh i SHHUKA"},
      {u"объявление", "ob''javlenie"},
      {u"Зарплата/Кадры (ПРОФ)", "Zarplata#Kadry #PROF#"},
      {u"Съешь ещё этих мягких", "S''esh' eshhjo ehtikh mjagkikh"},
      {u"\t\né", "###"},
      {u"\U0001F600", "##"},
      {u"е\u0301", "e#"},
      {u"\"(),/:;<=>?@[\\]{}", "#################"},
      {u"Іі Ўў", "## ##"},
  };
  // The emoji gives two # because each surrogate unit is mapped alone, and a combining accent
  // after е stays a separate #.
  for (const auto& c : cases) EXPECT_EQ(Transliterate(c.in), c.out);
}

TEST(Transliteration, TableHoldsJustTheAsciiSetAndRussianLetters) {
  // 144 agrees with the 78 pass-through ASCII units counted below plus 66 for 33 Russian letters
  // in two cases.
  EXPECT_EQ(TransliterationTable.size(), 144u);
  int ascii = 0;
  for (char16_t unit = 0; unit < 0x80; ++unit) {
    const std::string text = TransliterateChar(unit);
    // A unit that maps to # is not listed; the one exception is # itself, which is listed and maps
    // to itself.
    if (text == "#" && unit != u'#') continue;
    ++ascii;
    EXPECT_EQ(text, std::string(1, static_cast<char>(unit)));
  }
  EXPECT_EQ(ascii, 78);
  // The bound stops below 0xFFFF because unit <= 0xFFFF is always true for char16_t and the loop
  // would never end.
  for (char16_t unit = 0; unit < 0xFFFF; ++unit) {
    const std::size_t n = TransliterateChar(unit).size();
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, 3u);
  }
}

}  // namespace
