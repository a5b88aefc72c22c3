/*
 * Splits text at one separator into views of the given text, skipping empty pieces; the char and
 * char16_t overloads share one template. The views point into the caller's text and must not
 * outlive it.
 */
#include "foundation/libsystem/split.h"

namespace libsystem {

namespace {

template <typename Char>
std::vector<std::basic_string_view<Char>> Split(std::basic_string_view<Char> text, Char separator) {
  std::vector<std::basic_string_view<Char>> pieces;
  std::size_t start = 0;
  // "a,,b" gives "a" and "b", while "," and "" give nothing.
  while (start <= text.size()) {
    auto end = text.find(separator, start);
    if (end == std::basic_string_view<Char>::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace

std::vector<std::string_view> split(std::string_view text, char separator) { return Split(text, separator); }

std::vector<std::u16string_view> split(std::u16string_view text, char16_t separator) {
  return Split(text, separator);
}

}  // namespace libsystem
