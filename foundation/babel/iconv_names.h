#pragma once

#include <string_view>

namespace babel::details {

// The platform iconv's name for an encoding name of ours, or the name itself
// when iconv knows it as given. Matching ignores ASCII letter case.
std::string_view iconv_name(std::string_view name);

// Whether two encoding names are equal when ASCII letter case is ignored.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace babel::details
