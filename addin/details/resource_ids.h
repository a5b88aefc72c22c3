#pragma once

// The ids of the component's resources. The classes name their registry
// scripts by these ids; the component's resource table (component/module)
// holds the resources under them.

#include "platform/win_types.h"

namespace addin::resources {

inline constexpr UINT kTypeLibrary = 1;
inline constexpr UINT kAssemblyManifest = 3;
inline constexpr UINT kActivationManifest = 106;
inline constexpr UINT kAppIdScript = 101;
inline constexpr UINT kAddInScript = 102;
inline constexpr UINT kRootObjectScript = 103;
inline constexpr UINT kReflectorScript = 104;
inline constexpr UINT kDebugToolCreatorScript = 105;
inline constexpr UINT kNameString = 100;

inline constexpr char16_t kRegistryType[] = u"REGISTRY";
inline constexpr char16_t kTypeLibType[] = u"TYPELIB";

}  // namespace addin::resources
