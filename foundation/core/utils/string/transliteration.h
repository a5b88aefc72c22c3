#pragma once

#include <string>
#include <unordered_map>

namespace core::utils::string {

// Russian letters to Latin letters or letter groups, a fixed set of ASCII
// characters to themselves; built once when the module loads.
extern const std::unordered_map<char16_t, std::string> TransliterationTable;

// The table's text for `unit`, or "#" when it has none.
std::string TransliterateChar(char16_t unit);

// The texts of all units of `text`, in order.
std::string Transliterate(const std::u16string& text, std::string (*map)(char16_t) = TransliterateChar);

}  // namespace core::utils::string
