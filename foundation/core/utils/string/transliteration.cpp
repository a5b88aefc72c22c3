/*
 * Maps UTF-16 units to ASCII text through one lookup table that is built at load from pass-through
 * characters and Russian letters, and concatenates the mapped text of each unit. Units with no
 * entry, ASCII included, become "#": "a,b" gives "a#b" and "Щи" gives "SHHi".
 */
#include "foundation/core/utils/string/transliteration.h"

#include <string_view>
#include <utility>

namespace core::utils::string {
namespace {

// The ASCII characters that stand for themselves.
constexpr std::string_view kPassThrough =
    " !#$%&'*+-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ^_`abcdefghijklmnopqrstuvwxyz|~";

// Each letter maps to its Latin text; the hard and soft signs map to apostrophes, and some letters
// to two or three characters.
constexpr std::pair<char16_t, std::string_view> kRussian[] = {
    {u'А', "A"},  {u'а', "a"},  {u'Б', "B"},   {u'б', "b"},   {u'В', "V"},  {u'в', "v"},  {u'Г', "G"},
    {u'г', "g"},  {u'Д', "D"},  {u'д', "d"},   {u'Е', "E"},   {u'е', "e"},  {u'Ё', "JO"}, {u'ё', "jo"},
    {u'Ж', "ZH"}, {u'ж', "zh"}, {u'З', "Z"},   {u'з', "z"},   {u'И', "I"},  {u'и', "i"},  {u'Й', "J"},
    {u'й', "j"},  {u'К', "K"},  {u'к', "k"},   {u'Л', "L"},   {u'л', "l"},  {u'М', "M"},  {u'м', "m"},
    {u'Н', "N"},  {u'н', "n"},  {u'О', "O"},   {u'о', "o"},   {u'П', "P"},  {u'п', "p"},  {u'Р', "R"},
    {u'р', "r"},  {u'С', "S"},  {u'с', "s"},   {u'Т', "T"},   {u'т', "t"},  {u'У', "U"},  {u'у', "u"},
    {u'Ф', "F"},  {u'ф', "f"},  {u'Х', "KH"},  {u'х', "kh"},  {u'Ц', "C"},  {u'ц', "c"},  {u'Ч', "CH"},
    {u'ч', "ch"}, {u'Ш', "SH"}, {u'ш', "sh"},  {u'Щ', "SHH"}, {u'щ', "shh"}, {u'Ъ', "''"}, {u'ъ', "''"},
    {u'Ы', "Y"},  {u'ы', "y"},  {u'Ь', "'"},   {u'ь', "'"},   {u'Э', "EH"}, {u'э', "eh"}, {u'Ю', "JU"},
    {u'ю', "ju"}, {u'Я', "JA"}, {u'я', "ja"},
};

std::unordered_map<char16_t, std::string> BuildTable() {
  std::unordered_map<char16_t, std::string> table;
  // Iterating the view yields only its listed characters, never a terminator, so no entry for unit
  // 0 is added.
  for (char c : kPassThrough) table.emplace(static_cast<char16_t>(c), std::string(1, c));
  for (const auto& [unit, text] : kRussian) table.emplace(unit, std::string(text));
  return table;
}

}  // namespace

// Initialised during static initialisation, so it must not be read from another translation unit's
// static initialisers.
const std::unordered_map<char16_t, std::string> TransliterationTable = BuildTable();

std::string TransliterateChar(char16_t unit) {
  auto it = TransliterationTable.find(unit);
  return it == TransliterationTable.end() ? std::string("#") : it->second;
}

// `map` is called once per unit, in order, and a unit can add zero or more characters, so the
// result length can differ from the text length.
std::string Transliterate(const std::u16string& text, std::string (*map)(char16_t)) {
  std::string result;
  for (char16_t unit : text) result += map(unit);
  return result;
}

}  // namespace core::utils::string
