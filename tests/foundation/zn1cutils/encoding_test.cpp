#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "foundation/babel/babel_exception.h"
#include "foundation/zn1cutils/encoding.h"

namespace {

using namespace std::string_literals;

int BabelCodeOf(auto&& call) {
  try {
    call();
  } catch (const babel::BabelException& e) {
    return e.code;
  }
  return 0;
}

TEST(Utf8ToUtf16, ConvertsAndRejectsBadInput) {
  EXPECT_EQ(zn1cutils::utf8_to_utf16("\xD0\x9F", 2), u"\u041F");
  EXPECT_EQ(zn1cutils::utf8_to_utf16("Счёт №5 \xF0\x9F\x98\x80"), u"Счёт №5 \U0001F600");
  EXPECT_EQ(zn1cutils::utf8_to_utf16(nullptr, 0), u"");
  EXPECT_EQ(zn1cutils::utf8_to_utf16("a\0b"s), u"a\0b"s);
  EXPECT_EQ(zn1cutils::utf8_to_utf16("\xEF\xBB\xBFx"), u"\uFEFFx");  // a BOM only when the input has one
  EXPECT_EQ(zn1cutils::utf8_to_utf16("x"), u"x");

  struct Case {
    std::string input;
    int code;
  } cases[] = {
      {"\xFF", 2},                 // never valid in UTF-8
      {"ab\xC0\xAF", 2},           // overlong form of '/'
      {"\xED\xA0\x80", 2},         // an encoded surrogate
      {"\xD0", 3},                 // cut after the lead byte
      {"abc\xF0\x9F\x98", 3},      // cut inside a four-byte sequence
  };
  for (const auto& c : cases) EXPECT_EQ(BabelCodeOf([&] { zn1cutils::utf8_to_utf16(c.input); }), c.code) << c.input;
}

TEST(Utf16ToUtf8, ConvertsAndRejectsBadInput) {
  EXPECT_EQ(zn1cutils::utf16_to_utf8(u"Привет, мир"), "Привет, мир");
  EXPECT_EQ(zn1cutils::utf16_to_utf8(u"a\0b"s), "a\0b"s);
  EXPECT_EQ(zn1cutils::utf16_to_utf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(zn1cutils::utf16_to_utf8(nullptr, 0), "");

  struct Case {
    std::u16string input;
    int code;
  } cases[] = {
      {u"a\xDC00"s, 2},         // a lone low surrogate
      {u"\xD83D" u"x"s, 2},     // a high surrogate followed by no low one
      {u"ab\xD83D"s, 3},        // input ends after a high surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(BabelCodeOf([&] { zn1cutils::utf16_to_utf8(c.input); }), c.code);
}

TEST(NamedEncodings, ConvertThroughTheirNames) {
  const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
  EXPECT_EQ(zn1cutils::to_utf8(cp1251.data(), cp1251.size(), "CP1251"), "Привет");
  EXPECT_EQ(zn1cutils::convert_to_wstring(cp1251.size(), cp1251.data(), "CP1251", "UTF-16LE"), u"Привет");
  EXPECT_EQ(zn1cutils::convert_to_string(cp1251.size(), cp1251.data(), "CP1251", "koi8-r"),
            "\xF0\xD2\xC9\xD7\xC5\xD4");
  EXPECT_EQ(zn1cutils::to_utf8("\x8F", 1, "x-mac-cyrillic"), "П");
  EXPECT_EQ(zn1cutils::to_utf8("\x8F", 1, "866"), "П");
  EXPECT_EQ(zn1cutils::to_utf8("\xD0\x9F", 2, "UTF8"), "П");

  // An empty input opens no converter, so even an unknown name succeeds.
  EXPECT_EQ(zn1cutils::convert_to_string(0, "", "no-such-encoding", "UTF-8"), "");
  EXPECT_EQ(BabelCodeOf([] { zn1cutils::convert_to_string(1, "a", "no-such-encoding", "UTF-8"); }), 5);
  // A name of the code-page table that the platform's iconv lacks.
  EXPECT_EQ(BabelCodeOf([] { zn1cutils::to_utf8("a", 1, "x-mac-japanese"); }), 5);
}

TEST(LetterCase, ChangesAsciiAndLettersAboveLatin1Only) {
  struct Case {
    const char* input;
    const char* lower;
    const char* upper;
  } cases[] = {
      {"ÀÉ ABC Ёлка", "ÀÉ abc ёлка", "ÀÉ ABC ЁЛКА"},
      {"straße ёж", "straße ёж", "STRAßE ЁЖ"},
      {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдежзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
      {"Ää Ÿ ĀĂ ΣΩ", "Ää ÿ āă σω", "Ää Ÿ ĀĂ ΣΩ"},
      {"Іі Її Ґґ", "іі її ґґ", "ІІ ЇЇ ҐҐ"},
      {"12-_ \xF0\x9F\x98\x80 \xEF\xBF\xBF", "12-_ \xF0\x9F\x98\x80 \xEF\xBF\xBF", "12-_ \xF0\x9F\x98\x80 \xEF\xBF\xBF"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zn1cutils::to_lower(c.input), c.lower) << c.input;
    EXPECT_EQ(zn1cutils::to_upper(c.input), c.upper) << c.input;
  }
  EXPECT_EQ(BabelCodeOf([] { zn1cutils::to_lower("\xFF"); }), 2);
}

// The unit-by-unit lowering that name lookups use agrees with the case table
// for every unit, its shortcuts included.
TEST(LetterCase, OneUnitLowersAsTheTableSays) {
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const auto u = static_cast<char16_t>(unit);
    char16_t expected = u;
    if (u < 0x100) {
      if (u >= u'A' && u <= u'Z') expected = static_cast<char16_t>(u + 0x20);
    } else if (u != 0xFFFF) {
      expected = zn1cutils::details::lower_unit(u);
    }
    ASSERT_EQ(zn1cutils::lower_case_unit(u), expected) << static_cast<unsigned>(unit);
  }
}

}  // namespace
