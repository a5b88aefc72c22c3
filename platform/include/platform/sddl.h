#pragma once

// Security descriptors from their SDDL text. A descriptor is kept only for
// what the layer does with it: whether it grants access to Everyone (WD) or
// anonymous logons (AN), which the named objects of synchapi.h turn into
// access for every user.

#include "platform/win_types.h"

typedef PVOID PSECURITY_DESCRIPTOR;

#define SDDL_REVISION_1 1

// Parses the owner (O:), group (G:), DACL (D:) and SACL (S:) parts with their
// ACE strings "(type;flags;rights;object;inherit;sid)". A malformed text
// fails with ERROR_INVALID_PARAMETER, another revision with
// ERROR_UNKNOWN_REVISION. The descriptor is freed with LocalFree.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(
    LPCWSTR StringSecurityDescriptor, DWORD StringSDRevision, PSECURITY_DESCRIPTOR* SecurityDescriptor,
    PULONG SecurityDescriptorSize);
