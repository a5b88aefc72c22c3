#pragma once

#include <vector>

#include "platform/resources.h"

namespace zplatform::resources {

// Every resource of the module of that type, in the order of its table. The
// entries stay valid while the module is loaded.
std::vector<const ZPLATFORM_RESOURCE*> OfType(HMODULE module, LPCWSTR type);

}  // namespace zplatform::resources
