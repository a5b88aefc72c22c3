#pragma once

#include <exception>

#include "platform/win_types.h"

namespace addin::details {

// The HRESULT of an exception inside a member that reports no error
// information (creation or copy failures): its own HRESULT where it carries
// one, E_OUTOFMEMORY for exhausted memory, else E_FAIL.
HRESULT FailureOf(std::exception_ptr error) noexcept;

}  // namespace addin::details
