/*
 * Builds a resource table once, on first use, and hands it to the platform under this module's
 * marker address. The table holds the type library followed by the text resources. Unregistering
 * names the same marker.
 */
#include "component/module/resources.h"

#include "addin/typelib/addin_zendra_api.h"
#include "component/module/resource_table.h"

namespace addin::resources {

const std::vector<ZPLATFORM_RESOURCE>& Table() {
  static const std::vector<ZPLATFORM_RESOURCE> table = [] {
    // The type library entry comes first and the text entries follow in their own order.
    std::vector<ZPLATFORM_RESOURCE> all{{kTypeLibType, MAKEINTRESOURCEW(kTypeLibrary), AddInZendraAPILib_TypeLibData,
                                         static_cast<DWORD>(AddInZendraAPILib_TypeLibSize)}};
    const auto& texts = TextResources();
    all.insert(all.end(), texts.begin(), texts.end());
    return all;
  }();
  return table;
}

namespace {

// Any object of this module tells the platform which module is meant.
const char module_marker = 0;

}  // namespace

void RegisterResources() {
  const auto& table = Table();
  ZPlatformRegisterResources(&module_marker, table.data(), table.size());
}

void UnregisterResources() { ZPlatformUnregisterResources(&module_marker); }

}  // namespace addin::resources
