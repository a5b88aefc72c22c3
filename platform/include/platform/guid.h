/*
 * Declares the 16-byte GUID and its aliases IID and CLSID, and defines their comparisons. Equality
 * is a byte comparison of the whole structure.
 */
#pragma once

// GUID and its comparisons, as the platform lays it out (16 bytes).

#include <cstring>

#include "platform/win_types.h"

typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID;

typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

// The fields total 4+2+2+8 bytes, so the byte comparison covers all 16 bytes.
inline bool IsEqualGUID(REFGUID a, REFGUID b) noexcept { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool IsEqualIID(REFIID a, REFIID b) noexcept { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) noexcept { return IsEqualGUID(a, b); }
inline bool operator==(REFGUID a, REFGUID b) noexcept { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) noexcept { return !IsEqualGUID(a, b); }

// These null ids are exported with C linkage.
ZPLATFORM_EXTERN_C ZPLATFORM_API const GUID GUID_NULL;
ZPLATFORM_EXTERN_C ZPLATFORM_API const IID IID_NULL;
ZPLATFORM_EXTERN_C ZPLATFORM_API const CLSID CLSID_NULL;
