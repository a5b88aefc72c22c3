#pragma once

#include "foundation/zn1cutils/result.h"
#include "platform/win_types.h"

namespace zn1cutils {

// The handle of the module this code is linked into, found by an address
// inside it. Each successful call adds a reference that is never released,
// so the module stays loaded until the process ends. A failure gives
// {E_FAIL, the system error}.
Result<HMODULE> current_module();

}  // namespace zn1cutils
