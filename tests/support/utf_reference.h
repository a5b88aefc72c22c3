#pragma once

// The UTF-8 <-> UTF-16 conversions as iconv makes them, for checking that
// every conversion of text on the host path gives the same result or fails
// with the same exception. The reference measures and converts with
// babel::Converter, as the iconv path always has.
//
//   for (const std::string& input : ztest::Utf8Inputs())
//     EXPECT_EQ(ztest::Capture([&] { return Convert(input); }), ztest::IconvFromUtf8(input)) << ztest::Hex(input);

#include <cstdio>
#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "foundation/babel/converter.h"
#include "foundation/liberror/exception.h"

namespace ztest {

// What a conversion gave: its output as bytes (UTF-16 as little-endian
// units), or the exception it threw: dynamic type, code and text.
struct Converted {
  std::string bytes;
  std::string error;

  bool operator==(const Converted&) const = default;
};

inline std::string Hex(std::string_view bytes) {
  std::string out;
  char digits[4];
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", c);
    out += digits;
  }
  return out;
}

inline std::string BytesOf(std::u16string_view units) {
  return std::string(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t));
}
inline std::string BytesOf(std::string_view bytes) { return std::string(bytes); }

inline std::ostream& operator<<(std::ostream& out, const Converted& c) {
  return c.error.empty() ? out << "bytes " << Hex(c.bytes) : out << "error " << c.error;
}

template <class Call>
Converted Capture(Call&& call) {
  try {
    return {BytesOf(call()), {}};
  } catch (const liberror::Exception& e) {
    return {{}, std::string(typeid(e).name()) + " " + std::to_string(e.code) + " " + e.what()};
  } catch (const std::exception& e) {
    return {{}, std::string(typeid(e).name()) + " " + e.what()};
  }
}

inline Converted Iconv(std::string_view bytes, const char* from, const char* to) {
  return Capture([&] {
    if (bytes.empty()) return std::string();
    babel::Converter converter(from, to);
    std::string out(converter.output_size(bytes.size(), bytes.data()), '\0');
    if (converter.convert(bytes.size(), bytes.data(), out.size(), out.data()) != out.size()) std::terminate();
    return out;
  });
}

inline Converted IconvFromUtf8(std::string_view text) { return Iconv(text, "UTF-8", "UTF-16LE"); }
inline Converted IconvFromUtf16(std::u16string_view text) { return Iconv(BytesOf(text), "UTF-16LE", "UTF-8"); }

// The UTF-8 inputs: plain and mixed text, and every ill-formed kind (stray and
// never-valid bytes, overlong forms, encoded surrogates, values past
// U+10FFFF, sequences cut short in the middle and at the end), alone, after
// text and inside long runs; then every lead byte followed by a set of tails.
inline std::vector<std::string> Utf8Inputs() {
  using namespace std::string_literals;
  std::vector<std::string> inputs = {
      "",
      "plain ASCII text, 0123456789",
      "Счёт-фактура № 42 от 01.02.2024, ООО «Ромашка»",
      "\xF0\x9F\x98\x80 and \xF4\x8F\xBF\xBF",
      "a\0b"s,
      "\xEF\xBB\xBFx",
      "\xEF\xBF\xBF\xEF\xBF\xBE",
      "\xED\xA0\x80",
      "\xED\xB0\x80",
      "ab\xED\xA0\xBD\xED\xB8\x80",
      "ab\xED\xA0",
      "\xC0\xAF",
      "\xC1\xBF",
      "\xE0\x80\xAF",
      "\xF0\x80\x80\xAF",
      "\xD0",
      "abc\xF0\x9F\x98",
      "\xE2\x82",
      "\xD0"
      "A",
      "\xE2\x82x",
      "\xFF",
      "\x80",
      "\xF8\x88\x80\x80\x80",
      "\xF4\x90\x80\x80",
      "\xF5",
      "\xC0",
      "\xE0\x80",
  };
  std::string cyrillic;
  while (cyrillic.size() < 3000) cyrillic += "Ёлка-палка ";
  std::string ascii(1001, 'x');
  inputs.push_back(cyrillic + "\xD0");
  inputs.push_back(cyrillic + "\xD0" + cyrillic);
  inputs.push_back(ascii + "\xFF" + ascii);
  inputs.push_back(ascii + "\xF0\x9F\x98\x80" + cyrillic);
  inputs.push_back(ascii + "Ж" + ascii + "\xF0\x9F\x98");
  // The boundaries of each length at every alignment of the word-wide steps.
  for (std::size_t offset = 0; offset < 8; ++offset) {
    std::string mixed(offset, 'x');
    for (int k = 0; k < 3; ++k) mixed += "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80 ЖЖЖЖ aaaa Ёё";
    inputs.push_back(mixed);
  }

  const char* const tails[] = {"", "\x80", "\xBF", "\x80\x80", "\x9F\xBF", "\xA0\x80", "\x8F\xBF\xBF",
                               "\x90\x80\x80", "\xBF\xBF\xBF", "A", "\x80" "A"};
  for (int lead = 0; lead < 256; ++lead) {
    for (const char* tail : tails) {
      for (const char* prefix : {"", "Ж"}) inputs.push_back(prefix + std::string(1, static_cast<char>(lead)) + tail);
      // Inside sixteen-byte blocks of one- and two-byte text, at two alignments.
      for (const char* prefix : {"ЁёЁё Ёё", "ЁёЁё Ёё."}) {
        inputs.push_back(prefix + std::string(1, static_cast<char>(lead)) + tail + "ЖжЖжЖжЖж ЖжЖжЖжЖж");
      }
    }
  }
  return inputs;
}

// The UTF-16 inputs: text with pairs, embedded NUL and noncharacters, lone
// surrogates of both kinds alone, at the end, in the middle and in long
// runs; then every sequence of one to three units from a set of boundaries.
inline std::vector<std::u16string> Utf16Inputs() {
  using namespace std::string_literals;
  std::vector<std::u16string> inputs = {
      u"",
      u"plain ASCII text, 0123456789",
      u"Счёт-фактура № 42 от 01.02.2024, ООО «Ромашка»",
      u"\U0001F600 and \U0010FFFF",
      u"a\0b"s,
      u"\uFEFFx\uFFFE\uFFFF",
      u"\xD800"s,
      u"\xDC00"s,
      u"ab\xD83D"s,
      u"ab\xDE00"s,
      u"\xD83Dx"s,
      u"x\xDE00y"s,
      u"\xD83D\xD83D\xDE00"s,
      u"\xDE00\xD83D"s,
  };
  const std::u16string ascii(1001, u'x');
  std::u16string cyrillic;
  while (cyrillic.size() < 3000) cyrillic += u"Ёлка-палка ";
  inputs.push_back(ascii + u"\xDC00"s + ascii);
  inputs.push_back(cyrillic + u"\xD800"s);
  inputs.push_back(cyrillic + u"\xD800"s + cyrillic);
  inputs.push_back(ascii + u"\U0001F600" + cyrillic);
  for (std::size_t offset = 0; offset < 4; ++offset) {
    std::u16string mixed(offset, u'x');
    for (int k = 0; k < 3; ++k) mixed += u"\u007F\u0080\u07FF\u0800\uFFFF\U00010000 ЖЖЖЖ aaaa Ёё";
    inputs.push_back(mixed);
  }

  const char16_t units[] = {0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
  for (char16_t a : units) {
    inputs.push_back(std::u16string(1, a));
    for (char16_t b : units) {
      inputs.push_back(std::u16string{a, b});
      for (char16_t c : units) inputs.push_back(std::u16string{a, b, c});
    }
  }
  return inputs;
}

}  // namespace ztest
