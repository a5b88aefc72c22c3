#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zplatform {

// The value of an environment variable, read under the layer's lock.
std::optional<std::u16string> EnvironmentVariable(std::u16string_view name);

// Replaces each %NAME% of the text with the variable's value; a reference to
// a variable that does not exist stays as written.
std::u16string ExpandEnvironmentText(std::u16string_view text);

}  // namespace zplatform
