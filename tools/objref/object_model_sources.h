#pragma once

#include <string>

#include "object_model.h"

namespace objref {

// The IDL, the name tables and the data file below the source root.
Sources ReadSources(const std::string& root);

}  // namespace objref
