/*
 * Maps Windows code page numbers to converter names and back through one constant table, searched
 * linearly both ways with ASCII letter case ignored. A name the table lacks can still yield a
 * number through the "windows-", "CP" and "IBM" prefixes, which are not checked against the table.
 * So codepage_of_name can return a number, such as 99999 for "CP99999", that codepage_name
 * rejects.
 */
#include "foundation/babel/codepage.h"

#include "foundation/babel/babel_exception.h"
#include "foundation/babel/iconv_names.h"

namespace babel {
namespace {

// Lookups take the first matching row, so the name "iso-2022-jp", shared by 50220 and 50222,
// always maps back to 50220.
struct CodepageAlias {
  int codepage;
  std::string_view name;
};

// Windows code pages and their converter names; the first row of a code page
// gives its name.
constexpr CodepageAlias kAliases[] = {
    {37, "IBM037"}, {154, "CP154"}, {437, "437"}, {500, "IBM500"}, {708, "ASMO-708"}, {720, "DOS-720"},
    {737, "CP737"}, {775, "CP775"}, {850, "850"}, {852, "852"}, {853, "CP853"}, {855, "855"}, {857, "857"},
    {858, "CP858"}, {860, "860"}, {861, "861"}, {862, "862"}, {863, "863"}, {864, "CP864"}, {865, "865"},
    {866, "866"}, {869, "869"}, {870, "IBM870"}, {874, "CP874"}, {875, "cp875"}, {932, "CP932"}, {936, "CP936"},
    {949, "CP949"}, {950, "CP950"}, {1026, "IBM1026"}, {1047, "IBM01047"}, {1125, "CP1125"}, {1133, "CP1133"},
    {1140, "IBM01140"}, {1141, "IBM01141"}, {1142, "IBM01142"}, {1143, "IBM01143"}, {1144, "IBM01144"},
    {1145, "IBM01145"}, {1146, "IBM01146"}, {1147, "IBM01147"}, {1148, "IBM01148"}, {1149, "IBM01149"},
    {1200, "UTF-16LE"}, {1201, "UTF-16BE"}, {1250, "CP1250"}, {1251, "CP1251"}, {1252, "WINDOWS-1252"},
    {1253, "CP1253"}, {1254, "CP1254"}, {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"},
    {1361, "CP1361"}, {10000, "macintosh"}, {10001, "x-mac-japanese"}, {10002, "x-mac-chinesetrad"},
    {10003, "x-mac-korean"}, {10004, "x-mac-arabic"}, {10005, "x-mac-hebrew"}, {10006, "x-mac-greek"},
    {10007, "x-mac-cyrillic"}, {10008, "x-mac-chinesesimp"}, {10010, "x-mac-romanian"}, {10017, "x-mac-ukrainian"},
    {10021, "x-mac-thai"}, {10029, "x-mac-ce"}, {10079, "x-mac-icelandic"}, {10081, "x-mac-turkish"},
    {10082, "x-mac-croatian"}, {12000, "UTF-32LE"}, {12001, "UTF-32BE"}, {20000, "x-Chinese_CNS"},
    {20001, "x-cp20001"}, {20002, "x_Chinese-Eten"}, {20003, "x-cp20003"}, {20004, "x-cp20004"},
    {20005, "x-cp20005"}, {20105, "x-IA5"}, {20106, "x-IA5-German"}, {20107, "x-IA5-Swedish"},
    {20108, "x-IA5-Norwegian"}, {20127, "ANSI_X3.4-1968"}, {20261, "x-cp20261"}, {20269, "x-cp20269"},
    {20273, "IBM273"}, {20277, "IBM277"}, {20278, "IBM278"}, {20280, "IBM280"}, {20284, "IBM284"}, {20285, "IBM285"},
    {20290, "IBM290"}, {20297, "IBM297"}, {20420, "IBM420"}, {20423, "IBM423"}, {20424, "IBM424"},
    {20833, "x-EBCDIC-KoreanExtended"}, {20838, "IBM-Thai"}, {20866, "koi8-r"}, {20871, "IBM871"}, {20880, "IBM880"},
    {20905, "IBM905"}, {20924, "IBM00924"}, {20932, "EUC-JP"}, {20936, "x-cp20936"}, {20949, "x-cp20949"},
    {21025, "cp1025"}, {21866, "koi8-u"}, {28591, "ISO-8859-1"}, {28592, "iso-8859-2"}, {28593, "iso-8859-3"},
    {28594, "iso-8859-4"}, {28595, "iso-8859-5"}, {28596, "iso-8859-6"}, {28597, "iso-8859-7"},
    {28598, "iso-8859-8"}, {28599, "iso-8859-9"}, {28603, "iso-8859-13"}, {28605, "iso-8859-15"},
    {29001, "x-Europa"}, {38598, "iso-8859-8-i"}, {50220, "iso-2022-jp"}, {50221, "CP50221"}, {50222, "iso-2022-jp"},
    {50225, "iso-2022-kr"}, {50227, "x-cp50227"}, {51932, "CP51932"}, {51936, "EUC-CN"}, {51949, "euc-kr"},
    {52936, "hz-gb-2312"}, {54936, "GB18030"}, {57002, "x-iscii-de"}, {57003, "x-iscii-be"}, {57004, "x-iscii-ta"},
    {57005, "x-iscii-te"}, {57006, "x-iscii-as"}, {57007, "x-iscii-or"}, {57008, "x-iscii-ka"},
    {57009, "x-iscii-ma"}, {57010, "x-iscii-gu"}, {57011, "x-iscii-pa"}, {65001, "UTF8"},
};

// N of "<prefix>N" (prefix in any case, N decimal without sign), or 0.
int NumberAfter(std::string_view name, std::string_view prefix) {
  // The name must be longer than the prefix, so "CP" alone yields 0; the prefix match ignores
  // case, so "cp1251" and "Windows-1251" both qualify.
  if (name.size() <= prefix.size() || !details::EqualsIgnoringAsciiCase(name.substr(0, prefix.size()), prefix)) return 0;
  name.remove_prefix(prefix.size());
  // Five digits at most keeps the result at 99999 or below, well inside int; "CP123456" yields 0.
  if (name.size() > 5) return 0;
  int number = 0;
  for (char c : name) {
    // Any non-digit, a sign included, rejects the whole name: "CP12a" and "CP-5" yield 0. "CP0"
    // also yields 0, which callers read as no match.
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace

int codepage_of_name(std::string_view name) {
  // Text after an embedded NUL is ignored, so "UTF-8\0junk" still matches.
  name = name.substr(0, name.find('\0'));
  // Checked ahead of the table, which spells 65001 as "UTF8", so both spellings give 65001.
  if (details::EqualsIgnoringAsciiCase(name, "UTF-8")) return 65001;
  for (const auto& alias : kAliases) {
    if (details::EqualsIgnoringAsciiCase(alias.name, name)) return alias.codepage;
  }
  // Reached only by names missing from the table: "windows-1251" gives 1251 here, since the table
  // spells that code page "CP1251".
  for (std::string_view prefix : {"windows-", "CP", "IBM"}) {
    if (const int number = NumberAfter(name, prefix)) return number;
  }
  return 0;
}

std::string_view codepage_name(int codepage) {
  for (const auto& alias : kAliases) {
    if (alias.codepage == codepage) return alias.name;
  }
  // Reached for any number without a row, 65000 or 0 for example, and for numbers that
  // codepage_of_name built from a prefix alone.
  throw BabelException(errors::kUnknownCodepage);
}

}  // namespace babel
