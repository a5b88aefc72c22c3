/*
 * Resolves the layer's data directory from the environment, falling back through the user's home
 * directory.
 */
#include "platform_home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace zplatform {

namespace {

// An empty value counts as unset.
const char* NonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::filesystem::path UserHome() {
  // Home comes from HOME, then from the password database entry for the real user ID, and last
  // from the system temp directory.
  if (const char* home = NonEmptyVariable("HOME")) return home;
  std::string buffer(16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr)
    return found->pw_dir;
  return std::filesystem::temp_directory_path();
}

}  // namespace

std::filesystem::path PlatformHome() {
  if (const char* home = NonEmptyVariable("ZENDRA_PLATFORM_HOME")) return home;
  if (const char* data = NonEmptyVariable("XDG_DATA_HOME")) return std::filesystem::path(data) / "zendra-platform";
  return UserHome() / ".local" / "share" / "zendra-platform";
}

}  // namespace zplatform
