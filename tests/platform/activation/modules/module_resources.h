#pragma once

// A test module's resources: registered while the module loads, withdrawn
// while it unloads, as the component does with its own table.

#include <cstddef>

#include "platform/resources.h"

namespace {

const char module_marker = 0;

template <std::size_t N>
struct ModuleResources {
  explicit ModuleResources(const ZPLATFORM_RESOURCE (&table)[N]) {
    ZPlatformRegisterResources(&module_marker, table, N);
  }
  ~ModuleResources() { ZPlatformUnregisterResources(&module_marker); }
};

}  // namespace
