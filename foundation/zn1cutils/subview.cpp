/*
 * Bounds-checked substring: an offset equal to the size gives an empty view rather than throwing.
 */
#include "foundation/zn1cutils/subview.h"

#include <stdexcept>

namespace zn1cutils {

std::string_view subview(std::string_view text, std::size_t offset, std::size_t count) {
  if (offset > text.size()) throw std::out_of_range("invalid offset");
  return text.substr(offset, count);
}

}  // namespace zn1cutils
