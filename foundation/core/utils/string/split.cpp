/*
 * Splits text at each occurrence of a separator into copied pieces; the set form splits the same
 * way and moves the pieces into a set, so duplicates collapse.
 */
#include "foundation/core/utils/string/split.h"

#include <iterator>

namespace core::utils::string {

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  // An empty separator is found at every start, so the loop would never end; the text is returned
  // whole instead.
  if (separator.empty()) return {std::string(text)};
  std::size_t start = 0;
  for (std::size_t found; (found = text.find(separator, start)) != std::string_view::npos;
       start = found + separator.size())
    pieces.emplace_back(text.substr(start, found - start));
  // The piece after the last separator is always added, empty when the text ends with one.
  pieces.emplace_back(text.substr(start));
  return pieces;
}

std::set<std::string> SplitToSet(std::string_view text, const char* separator, std::size_t length) {
  auto pieces = Split(text, std::string_view(separator, length));
  return std::set<std::string>(std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
}

}  // namespace core::utils::string
