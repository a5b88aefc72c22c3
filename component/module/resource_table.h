#pragma once

// The component's resources other than its type library, as entries of the
// platform's resource table: the registry scripts, the manifests, the string
// table and the version information. The Linux library registers them
// (resources.cpp); a build tool compares them with a Windows library's own.

#include <vector>

#include "addin/details/resource_ids.h"
#include "platform/resources.h"

namespace addin::resources {

const std::vector<ZPLATFORM_RESOURCE>& TextResources();

}  // namespace addin::resources
