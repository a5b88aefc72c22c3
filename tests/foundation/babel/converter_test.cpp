/*
 * Tests the code-page table in both directions and the iconv-backed Converter. A Converter first
 * measures with output_size, then fills a caller buffer with convert, and the two counts are
 * expected to agree. Every failure arrives as a BabelException whose numeric code the tests
 * compare, collected through CodeOf. The UTF-16LE helpers are tested on the same strict
 * conversions, plus a stateful encoding whose escape sequences must survive a round trip.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "foundation/babel/babel_exception.h"
#include "foundation/babel/codepage.h"
#include "foundation/babel/converter.h"
#include "foundation/babel/utf16le.h"

namespace {

// Gives the code of a BabelException thrown by call, or 0 when nothing is thrown; any other
// exception passes through to the test.
int CodeOf(auto&& call) {
  try {
    call();
  } catch (const babel::BabelException& e) {
    return e.code;
  }
  return 0;
}

TEST(BabelCodepage, FirstNameOfEachCodepage) {
  struct Case {
    int codepage;
    const char* name;
  } cases[] = {{65001, "UTF8"},      {1251, "CP1251"},        {1252, "WINDOWS-1252"}, {20866, "koi8-r"},
               {1200, "UTF-16LE"},   {866, "866"},            {10007, "x-mac-cyrillic"}, {37, "IBM037"},
               {50222, "iso-2022-jp"}, {57011, "x-iscii-pa"}};
  // Names are compared as exact strings, case included: 65001 must give "UTF8", not "UTF-8".
  for (const auto& c : cases) EXPECT_EQ(babel::codepage_name(c.codepage), c.name) << c.codepage;

  // Zero, negative and unlisted numbers all fail the same way, with code 1 in the message.
  for (int unknown : {65000, 0, -1, 1}) {
    try {
      babel::codepage_name(unknown);
      ADD_FAILURE() << unknown;
    } catch (const babel::BabelException& e) {
      EXPECT_STREQ(e.what(), "BABEL[0x00000001] unknown codepage");
    }
  }
}

TEST(BabelCodepage, CodepageOfName) {
  struct Case {
    std::string_view name;
    int codepage;
  } cases[] = {
      {"UTF-8", 65001},        {"utf8", 65001},   {"CP1251", 1251},     {"windows-1251", 1251},
      {"Windows-1252", 1252},  {"KOI8-R", 20866}, {"866", 866},         {"x-mac-cyrillic", 10007},
      {"UTF-16LE", 1200},      {"utf-32be", 12001}, {"IBM037", 37},     {"iso-2022-jp", 50220},
      {std::string_view("CP1251\0junk", 10), 1251},
      {"no-such-encoding", 0}, {"", 0},           {"CP", 0},            {"CP12a", 0},
      {"windows-", 0},         {"CP123456", 0},   {"-1251", 0},
  };
  // Lookup ignores case ("utf8", "Windows-1252") and gives 0 for anything unknown. The view of
  // length 10 ends "\0jun" and still maps to 1251. Bare prefixes, non-digits, too many digits or a
  // leading dash give 0.
  for (const auto& c : cases) EXPECT_EQ(babel::codepage_of_name(c.name), c.codepage) << c.name;
}

// Every name the table gives either converts through the platform's iconv or
// fails as an unknown conversion, never otherwise.
TEST(BabelCodepage, TableNamesOpenOrFailAsUnknownConversions) {
  // These are expected to open on the platform's iconv, while 10001 is expected to fail as an
  // unknown conversion (code 5).
  for (int cp : {1251, 866, 20866, 21866, 10007, 10017, 1047, 1149, 154, 38598, 65001, 1201, 12000}) {
    EXPECT_NO_THROW(babel::Converter(babel::codepage_name(cp), "UTF-8")) << cp;
  }
  EXPECT_EQ(CodeOf([] { babel::Converter(babel::codepage_name(10001), "UTF-8"); }), 5);
}

TEST(BabelConverter, MeasuresAndConvertsAcrossTheScratchBuffer) {
  std::string input;
  // Each of Ж and ж is 2 bytes in UTF-8 and 1 in CP1251: 300 × 4 = 1200 bytes in, 600 out.
  for (int i = 0; i < 300; ++i) input += "Жж";  // 1200 bytes, more than one scratch buffer
  babel::Converter converter("UTF-8", "CP1251");
  EXPECT_EQ(converter.output_size(input.size(), input.data()), 600u);
  std::string out(600, '\0');
  EXPECT_EQ(converter.convert(input.size(), input.data(), out.size(), out.data()), 600u);
  // The first two bytes are Ж and ж in CP1251.
  EXPECT_EQ(out.substr(0, 2), "\xC6\xE6");
  std::string small(10, '\0');
  // A buffer too small for the whole result gives kNoRoom, not a partial count.
  EXPECT_EQ(converter.convert(input.size(), input.data(), small.size(), small.data()), babel::Converter::kNoRoom);
}

TEST(BabelConverter, ReportsIconvFailuresByCode) {
  struct Case {
    const char* source;
    const char* target;
    std::string input;
    int code;
  } cases[] = {
      {"UTF-8", "UTF-16LE", "\xFF", 2},        // invalid byte
      {"UTF-8", "UTF-16LE", "ab\xD0", 3},      // cut inside a sequence
      {"UTF-8", "CP1251", "\xE4\xB8\xAD", 2},  // U+4E2D has no CP1251 byte
      {"UTF-8", "no-such-encoding", "a", 5},
      {"no-such-encoding", "UTF-8", "a", 5},
  };
  for (const auto& c : cases) {
    // Errors are expected already from output_size, so measuring alone surfaces bad input; an
    // unknown encoding fails at construction.
    EXPECT_EQ(CodeOf([&] {
                babel::Converter converter(c.source, c.target);
                converter.output_size(c.input.size(), c.input.data());
              }),
              c.code)
        << c.source << " -> " << c.target;
  }
}

TEST(BabelConverter, IgnoringTargetDropsWhatItLacks) {
  // glibc stops part way through a long input with EILSEQ; short and long
  // inputs both convert whole.
  for (int count : {1, 100000}) {
    std::string input;
    for (int i = 0; i < count; ++i) input += "\xD0\xB0\xE2\x9C\x93";  // "а" and a check mark
    // The check mark has no windows-1251 byte and is dropped, while "а" becomes 0xE0, so the
    // output has one byte per repetition.
    babel::Converter converter("UTF-8", "windows-1251//IGNORE");
    const std::size_t size = converter.output_size(input.size(), input.data());
    ASSERT_EQ(size, static_cast<std::size_t>(count)) << count;
    std::string out(size, '\0');
    EXPECT_EQ(converter.convert(input.size(), input.data(), out.size(), out.data()), size);
    EXPECT_EQ(out, std::string(static_cast<std::size_t>(count), '\xE0'));
  }
}

TEST(BabelConverter, MovedFromConverterHoldsNothing) {
  babel::Converter a("UTF-8", "UTF-16LE");
  babel::Converter b(std::move(a));
  babel::Converter c("UTF-8", "CP1251");
  c = std::move(b);
  const char text[] = "hi";
  // After both moves c converts UTF-8 to UTF-16LE: "hi" measures 4 bytes, where CP1251 would give
  // 2.
  EXPECT_EQ(c.output_size(2, text), 4u);
}

TEST(BabelUtf16le, StrictConversions) {
  const std::u16string privet = u"Привет";
  EXPECT_EQ(babel::from_utf16le(privet.data(), privet.size(), "CP1251"), "\xCF\xF0\xE8\xE2\xE5\xF2");
  EXPECT_EQ(babel::to_utf16le("\xCF\xF0\xE8\xE2\xE5\xF2", 6, "CP1251"), privet);
  // With zero length the unknown encoding raises nothing and the result is empty.
  EXPECT_EQ(babel::from_utf16le(nullptr, 0, "no-such-encoding"), "");
  EXPECT_EQ(babel::to_utf16le(nullptr, 0, "no-such-encoding"), u"");

  const std::u16string chinese = u"\u4E2D";
  EXPECT_EQ(CodeOf([&] { babel::from_utf16le(chinese.data(), chinese.size(), "CP1251"); }), 2);
  // UTF-16 measured from UTF-32BE is always even; an odd measure needs a
  // source that yields half units, which iconv never does: check the happy path.
  EXPECT_EQ(babel::to_utf16le("\x00\x01\xF6\x00", 4, "UTF-32BE"), u"\U0001F600");
}

TEST(BabelUtf16le, StatefulEncodingsRoundTrip) {
  const std::u16string text = u"ab日本cd";
  const std::string jis = babel::from_utf16le(text.data(), text.size(), "iso-2022-jp");
  EXPECT_EQ(jis, "ab\x1B$BF|K\\\x1B(Bcd");
  EXPECT_EQ(babel::to_utf16le(jis.data(), jis.size(), "iso-2022-jp"), text);
  // Text ending inside the kanji set still gets the closing escape back to ASCII, so the shift
  // state is flushed at the end.
  const std::u16string ends_in_kanji = u"日本";
  EXPECT_EQ(babel::from_utf16le(ends_in_kanji.data(), ends_in_kanji.size(), "iso-2022-jp"),
            "\x1B$BF|K\\\x1B(B");
}

}  // namespace
