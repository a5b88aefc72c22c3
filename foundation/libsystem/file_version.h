#pragma once

#include <string>

#include "foundation/libsystem/version.h"

namespace libsystem::file {

// The product version of a module file's version resource; 0.0.0.0 (and a
// warning logged) when the file has none or cannot be read. Never throws
// but for memory.
Version version(const std::u16string& path);

}  // namespace libsystem::file
