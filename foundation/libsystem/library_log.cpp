#include "foundation/libsystem/library_log.h"

namespace libsystem::details {

// The process-wide library logger is never installed, so no record is made.
void log_warning(const char* /*function*/, std::string_view /*message*/) {}

}  // namespace libsystem::details
