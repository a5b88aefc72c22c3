#pragma once

// Which VARTYPEs a VARIANT or a SAFEARRAY may hold here, and element sizes.

#include "platform/oaidl.h"

namespace platform::com {

// True for a base type (no flag bits) that a SAFEARRAY may hold.
bool IsArrayElementType(VARTYPE vt);

// Size of one SAFEARRAY element of the given base type (0 when invalid).
ULONG ArrayElementSize(VARTYPE vt);

// S_OK when a VARIANT may carry the type vt (flags included), else
// DISP_E_BADVARTYPE. VT_RECORD is not supported by this layer.
HRESULT CheckVariantType(VARTYPE vt);

}  // namespace platform::com
