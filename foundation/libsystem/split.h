#pragma once

#include <string_view>
#include <vector>

namespace libsystem {

// The non-empty pieces of the text between separators, in order, as views
// into the text: ".a..b." at '.' gives "a" and "b".
std::vector<std::string_view> split(std::string_view text, char separator);
std::vector<std::u16string_view> split(std::u16string_view text, char16_t separator);

}  // namespace libsystem
