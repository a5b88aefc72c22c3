#pragma once

// The answer of a host-visible member whose work comes later: E_NOTIMPL,
// with error information whose source is the member's context
// ("Class.Member") and whose description names it.

#include "platform/guid.h"
#include "platform/win_types.h"

namespace addin {

HRESULT NotImplemented(REFIID iid, const char16_t* context) noexcept;

}  // namespace addin
