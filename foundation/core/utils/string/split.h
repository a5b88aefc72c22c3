#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace core::utils::string {

// The pieces between the occurrences of the separator, in order, empty
// pieces included and nothing trimmed; an empty text gives no pieces, a text
// without the separator one piece.
std::vector<std::string> Split(std::string_view text, std::string_view separator);

// The same pieces, each once, in byte order.
std::set<std::string> SplitToSet(std::string_view text, const char* separator, std::size_t length);

}  // namespace core::utils::string
