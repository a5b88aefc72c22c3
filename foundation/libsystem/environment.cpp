#include "foundation/libsystem/environment.h"

#include <exception>

#include "foundation/liblog/logger.h"
#include "foundation/libsystem/registry.h"

namespace libsystem::environment {

std::string machine_unique_id() {
  try {
    auto machine = registry::RegistryKey::local_machine(KEY_WOW64_64KEY);
    auto cryptography = machine.open("SOFTWARE\\Microsoft\\Cryptography", false);
    // A missing key has a null handle, whose reading fails and ends here.
    auto id = cryptography.read_string("MachineGuid");
    cryptography.close();
    machine.close();
    return id ? std::move(*id) : std::string();
  } catch (const std::exception& error) {
    LIBLOG(liblog::kWarn, "libsystem::environment::machine_unique_id") << error.what();
    return {};
  }
}

}  // namespace libsystem::environment
