#pragma once

#include <string_view>

namespace libsystem::details {

// A warning record of the library, under the name of the function that logs.
void log_warning(const char* function, std::string_view message);

}  // namespace libsystem::details
