#pragma once

#include <string>

namespace libsystem::environment {

// The machine's MachineGuid (HKLM\SOFTWARE\Microsoft\Cryptography, 64-bit
// view) in UTF-8; empty when it is missing, not a string or unreadable.
// Never throws: a failure is logged as a warning.
std::string machine_unique_id();

}  // namespace libsystem::environment
