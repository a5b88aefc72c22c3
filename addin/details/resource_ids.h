#pragma once

// The ids of the component's resources. The classes name their registry
// scripts by these ids; the component's resource table (component/module)
// holds the resources under them. The macros serve the Windows resource
// script, which reads this header too.

#define ZENDRA_RESOURCE_TYPE_LIBRARY 1
#define ZENDRA_RESOURCE_ASSEMBLY_MANIFEST 3
// The same assembly manifest again where the system looks for a DLL's
// private assembly when resolving a dependency on it (the activation
// manifest's): without it the activation context cannot be made.
#define ZENDRA_RESOURCE_PRIVATE_ASSEMBLY_MANIFEST 1
#define ZENDRA_RESOURCE_ACTIVATION_MANIFEST 106
#define ZENDRA_RESOURCE_APPID_SCRIPT 101
#define ZENDRA_RESOURCE_ADDIN_SCRIPT 102
#define ZENDRA_RESOURCE_ROOT_OBJECT_SCRIPT 103
#define ZENDRA_RESOURCE_REFLECTOR_SCRIPT 104
#define ZENDRA_RESOURCE_DEBUG_TOOL_CREATOR_SCRIPT 105
#define ZENDRA_RESOURCE_NAME_STRING 100

#ifndef RC_INVOKED

#include "platform/win_types.h"

namespace addin::resources {

inline constexpr UINT kTypeLibrary = ZENDRA_RESOURCE_TYPE_LIBRARY;
inline constexpr UINT kAssemblyManifest = ZENDRA_RESOURCE_ASSEMBLY_MANIFEST;
inline constexpr UINT kPrivateAssemblyManifest = ZENDRA_RESOURCE_PRIVATE_ASSEMBLY_MANIFEST;
inline constexpr UINT kActivationManifest = ZENDRA_RESOURCE_ACTIVATION_MANIFEST;
inline constexpr UINT kAppIdScript = ZENDRA_RESOURCE_APPID_SCRIPT;
inline constexpr UINT kAddInScript = ZENDRA_RESOURCE_ADDIN_SCRIPT;
inline constexpr UINT kRootObjectScript = ZENDRA_RESOURCE_ROOT_OBJECT_SCRIPT;
inline constexpr UINT kReflectorScript = ZENDRA_RESOURCE_REFLECTOR_SCRIPT;
inline constexpr UINT kDebugToolCreatorScript = ZENDRA_RESOURCE_DEBUG_TOOL_CREATOR_SCRIPT;
inline constexpr UINT kNameString = ZENDRA_RESOURCE_NAME_STRING;

inline constexpr char16_t kRegistryType[] = u"REGISTRY";
inline constexpr char16_t kTypeLibType[] = u"TYPELIB";

}  // namespace addin::resources

#endif
