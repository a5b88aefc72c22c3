#pragma once

// The sizes and offsets of the OLE Automation structures that the type
// library's callers and the host rely on, for 32- and 64-bit targets alike.
// Included after the structures are declared.

#include <cstddef>

namespace platform::automation_layout {

inline constexpr std::size_t kPointer = sizeof(void*);
static_assert(kPointer == 4 || kPointer == 8);

static_assert(sizeof(GUID) == 16);
static_assert(sizeof(DECIMAL) == 16);
static_assert(sizeof(CY) == 8);
static_assert(sizeof(VARIANT_BOOL) == 2 && sizeof(VARTYPE) == 2 && sizeof(DISPID) == 4);

// VARIANT: the type in the first two bytes, the value at offset 8; 16 bytes
// on a 32-bit target, 24 on a 64-bit one (the record pair of pointers).
static_assert(sizeof(VARIANT) == (kPointer == 4 ? 16 : 24));
static_assert(offsetof(VARIANT, vt) == 0);
static_assert(offsetof(VARIANT, lVal) == 8 && offsetof(VARIANT, llVal) == 8 && offsetof(VARIANT, bstrVal) == 8);
static_assert(offsetof(VARIANT, decVal) == 0);

static_assert(sizeof(SAFEARRAYBOUND) == 8);
static_assert(offsetof(SAFEARRAY, cDims) == 0 && offsetof(SAFEARRAY, fFeatures) == 2);
static_assert(offsetof(SAFEARRAY, cbElements) == 4 && offsetof(SAFEARRAY, cLocks) == 8);
static_assert(offsetof(SAFEARRAY, pvData) == (kPointer == 4 ? 12 : 16));
static_assert(offsetof(SAFEARRAY, rgsabound) == (kPointer == 4 ? 16 : 24));
static_assert(sizeof(SAFEARRAY) == (kPointer == 4 ? 24 : 32));

static_assert(offsetof(DISPPARAMS, rgvarg) == 0 && offsetof(DISPPARAMS, rgdispidNamedArgs) == kPointer);
static_assert(offsetof(DISPPARAMS, cArgs) == 2 * kPointer && offsetof(DISPPARAMS, cNamedArgs) == 2 * kPointer + 4);
static_assert(sizeof(DISPPARAMS) == 2 * kPointer + 8);

static_assert(offsetof(EXCEPINFO, wCode) == 0 && offsetof(EXCEPINFO, wReserved) == 2);
static_assert(offsetof(EXCEPINFO, bstrSource) == kPointer);
static_assert(offsetof(EXCEPINFO, bstrDescription) == 2 * kPointer);
static_assert(offsetof(EXCEPINFO, bstrHelpFile) == 3 * kPointer);
static_assert(offsetof(EXCEPINFO, dwHelpContext) == 4 * kPointer);
static_assert(offsetof(EXCEPINFO, pvReserved) == 5 * kPointer);
static_assert(offsetof(EXCEPINFO, pfnDeferredFillIn) == 6 * kPointer);
static_assert(offsetof(EXCEPINFO, scode) == 7 * kPointer);
static_assert(sizeof(EXCEPINFO) == 8 * kPointer);

}  // namespace platform::automation_layout
