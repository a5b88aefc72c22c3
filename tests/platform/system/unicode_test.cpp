// The replacing mode of the platform's UTF-8/UTF-16 converter (the rejecting
// one is compared with iconv where the host's text goes through it).

#include <gtest/gtest.h>

#include <string>

#include "platform/unicode.h"

namespace {

using namespace std::string_literals;
namespace unicode = zplatform::unicode;

std::u16string ToUtf16(const std::string& text) {
  std::u16string out(text.size(), u'\0');
  const unicode::Outcome r = unicode::Utf8ToUtf16(text.data(), text.size(), out.data(), unicode::IllFormed::Replace);
  EXPECT_EQ(r.status, unicode::Status::Ok);
  out.resize(r.written);
  return out;
}

std::string ToUtf8(const std::u16string& text) {
  std::string out(3 * text.size(), '\0');
  const unicode::Outcome r = unicode::Utf16ToUtf8(text.data(), text.size(), out.data(), unicode::IllFormed::Replace);
  EXPECT_EQ(r.status, unicode::Status::Ok);
  out.resize(r.written);
  return out;
}

// Each ill-formed sequence, taken as far as its continuation bytes go, gives
// one U+FFFD; a byte that cannot begin one gives its own.
TEST(UnicodeConverter, ReplacesIllFormedUtf8) {
  struct Case {
    std::string input;
    std::u16string output;
  } cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xC0\xAF", u"\uFFFD"},
      {"\xE0\x80\xAF", u"\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD"},
      {"\xF4\x90\x80\x80", u"\uFFFD"},
      {"\xD0", u"\uFFFD"},
      {"\xD0x", u"\uFFFDx"},
      {"\xE2\x82", u"\uFFFD"},
      {"\x80\x80", u"\uFFFD\uFFFD"},
      {"\xF8\x88", u"\uFFFD\uFFFD"},
      {"Ёлка \xF0\x9F\x98\x80 0123456789", u"Ёлка \U0001F600 0123456789"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf16(c.input), c.output) << c.input;
}

TEST(UnicodeConverter, ReplacesLoneSurrogates) {
  EXPECT_EQ(ToUtf8(u"\xD800x"s), "\xEF\xBF\xBDx");
  EXPECT_EQ(ToUtf8(u"x\xDC00"s), "x\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(u"\xDE00\xD83D"s), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(u"abcdЁ\U0001F600"), "abcdЁ\xF0\x9F\x98\x80");
}

// The counts size the output exactly for well-formed text, across the
// eight-byte steps of the counting.
TEST(UnicodeConverter, CountsAreExactForWellFormedText) {
  const char16_t* const pieces[] = {u"a", u"Ж", u"\u20AC", u"\U0001F600"};
  std::u16string wide;
  for (int i = 0; i < 40; ++i) {
    wide += pieces[i % 4];
    const std::string narrow = ToUtf8(wide);
    EXPECT_EQ(unicode::Utf16Count(narrow.data(), narrow.size()), wide.size()) << i;
    EXPECT_EQ(unicode::Utf8Count(wide.data(), wide.size()), narrow.size()) << i;
  }
}

// Runs of ASCII of every length around other characters, so that each
// sixteen-byte step meets them at every offset, convert back exactly.
TEST(UnicodeConverter, AsciiRunsAroundOtherCharactersRoundTrip) {
  for (std::size_t ascii = 0; ascii < 40; ++ascii) {
    const std::u16string run(ascii, u'7');
    for (const std::u16string other : {u"Ж", u"\u20AC", u"\U0001F600", u"ЖЖЖЖЖЖЖЖЖ"}) {
      const std::u16string wide = run + other + run + u"-" + other;
      EXPECT_EQ(ToUtf16(ToUtf8(wide)), wide) << ascii;
    }
  }
}

}  // namespace
