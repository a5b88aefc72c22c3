#pragma once

#include "platform/win_types.h"

namespace zplatform::error {

// The Win32 code for an errno value of a failed POSIX call.
DWORD Win32FromErrno(int error);

// Sets the thread's last error from errno and returns FALSE.
BOOL FailWithErrno();

}  // namespace zplatform::error
