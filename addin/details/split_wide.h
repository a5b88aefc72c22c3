#pragma once

#include <string>
#include <string_view>
#include <vector>

// The pieces of `text` between the occurrences of `separator` (not empty),
// left to right; an empty text gives none, and an empty piece stands where
// two separators meet or where the text begins or ends with one.
std::vector<std::u16string> SplitWide(std::u16string_view text, std::u16string_view separator);
