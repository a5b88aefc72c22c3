#pragma once

#include <system_error>

namespace core::utils::fs {

// The error category of the platform's error codes, as the standard library
// reports them there; messages are the system's English texts.
const std::error_category& Win32Category();

}  // namespace core::utils::fs
