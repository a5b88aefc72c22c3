#pragma once

namespace libsystem::this_process {

// Whether the process runs under WOW64; false (and a warning logged) when
// the system cannot tell.
bool is_wow_64();

}  // namespace libsystem::this_process
