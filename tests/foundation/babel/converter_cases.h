#pragma once

// The code-page converter's table of inputs, one line of result per case:
// the Linux tests run it over iconv, and a Windows program runs it under
// wine over the system's code pages (tests/windows); the two must give the
// same lines.

#include <string>
#include <utility>
#include <vector>

#include "foundation/babel/babel_exception.h"
#include "foundation/babel/codepage.h"
#include "foundation/babel/converter.h"
#include "tests/support/utf_reference.h"

namespace converter_cases {

struct Case {
  std::string source;
  std::string target;
  std::string input;
};

inline std::vector<Case> Cases() {
  std::string many;
  for (int i = 0; i < 300; ++i) many += "Жж";
  std::string checks;
  for (int i = 0; i < 1000; ++i) checks += "\xD0\xB0\xE2\x9C\x93";  // "а" and a check mark
  return {
      {"UTF-8", "CP1251", many},
      {"UTF-8", "UTF-16LE", "\xFF"},
      {"UTF-8", "UTF-16LE", "ab\xD0"},
      {"UTF-8", "CP1251", "\xE4\xB8\xAD"},
      {"UTF-8", "no-such-encoding", "a"},
      {"no-such-encoding", "UTF-8", "a"},
      {"UTF-8", "windows-1251//IGNORE", checks},
      {"UTF-16LE", "CP1251", ztest::BytesOf(u"Привет")},
      {"CP1251", "UTF-16LE", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {"UTF-16LE", "CP1251", ztest::BytesOf(u"\u4E2D")},
      {"UTF-32BE", "UTF-16LE", std::string("\x00\x01\xF6\x00", 4)},
      {"UTF-16LE", "UTF-8", ztest::BytesOf(u"\U0001F600")},
      {"UTF-16LE", "UTF-8", std::string("\x3D\xD8", 2)},
      {"UTF-8", "KOI8-R", "Привет"},
      {"UTF-8", "866", "Привет"},
      {"UTF-8", "x-mac-cyrillic", "Привет"},
      {"UTF-8", "IBM037", "abc"},
      {"windows-1252", "UTF-8", "caf\xE9"},
  };
}

// Code pages of the table that one system knows and another may not (EBCDIC,
// PTCP154, ISO-8859-8 logical, Mac Japanese, ISO-2022-JP): opening one either
// succeeds or fails as an unknown conversion (5), on every system.
inline constexpr int kSystemDependent[] = {1047, 1149, 154, 38598, 10001, 50220};

// Each case converted whole ("ok" and the output in hex) or failed ("error"
// and the converter's code); then each code page of the table opened
// ("open"), then those of kSystemDependent ("system").
inline std::vector<std::string> Run() {
  std::vector<std::string> lines;
  for (const Case& c : Cases()) {
    std::string line = c.source + " -> " + c.target + " " + std::to_string(c.input.size()) + " bytes: ";
    try {
      babel::Converter converter(c.source, c.target);
      const std::size_t size = converter.output_size(c.input.size(), c.input.data());
      std::string out(size, '\0');
      const std::size_t written = converter.convert(c.input.size(), c.input.data(), out.size(), out.data());
      out.resize(written == babel::Converter::kNoRoom ? 0 : written);
      line += "ok " + ztest::Hex(out);
    } catch (const babel::BabelException& e) {
      line += "error " + std::to_string(e.code);
    }
    lines.push_back(line);
  }
  std::vector<std::pair<const char*, int>> opened;
  for (int codepage : {1251, 866, 20866, 21866, 10007, 10017, 65001, 1201, 12000}) opened.emplace_back("open", codepage);
  for (int codepage : kSystemDependent) opened.emplace_back("system", codepage);
  for (const auto& [kind, codepage] : opened) {
    std::string line = std::string(kind) + " " + std::to_string(codepage) + ": ";
    try {
      babel::Converter(babel::codepage_name(codepage), "UTF-8");
      line += "ok";
    } catch (const babel::BabelException& e) {
      line += "error " + std::to_string(e.code);
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace converter_cases
