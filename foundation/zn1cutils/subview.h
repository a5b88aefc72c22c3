#pragma once

#include <cstddef>
#include <string_view>

namespace zn1cutils {

// The part of `text` from `offset`, at most `count` bytes long; a count of -1
// (npos) or one past the end gives the rest. An offset beyond the text raises
// std::out_of_range "invalid offset".
std::string_view subview(std::string_view text, std::size_t offset, std::size_t count = std::string_view::npos);

}  // namespace zn1cutils
