/*
 * Splits UTF-16 text on a separator by finding each match from the end of the last one; text that
 * ends in a separator yields a final empty piece, so "a," gives "a" and "".
 */
#include "addin/details/split_wide.h"

std::vector<std::u16string> SplitWide(std::u16string_view text, std::u16string_view separator) {
  std::vector<std::u16string> pieces;
  if (text.empty()) return pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t found = text.find(separator, start);
    if (found == std::u16string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, found - start));
    start = found + separator.size();
  }
}
