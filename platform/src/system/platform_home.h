#pragma once

#include <filesystem>

namespace zplatform {

// The directory that holds the layer's persistent state (registry hives,
// certificate stores): $ZENDRA_PLATFORM_HOME, else
// $XDG_DATA_HOME/zendra-platform, else ~/.local/share/zendra-platform.
// Read from the environment at every call; the directory may not exist yet.
std::filesystem::path PlatformHome();

}  // namespace zplatform
