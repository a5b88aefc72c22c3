#pragma once

// The RPC runtime's identifier calls: only the fresh random identifier.

#include "platform/export.h"
#include "platform/guid.h"

typedef GUID UUID;
typedef LONG RPC_STATUS;

#define RPC_ENTRY
#define RPC_S_OK 0L
#define RPC_S_OUT_OF_MEMORY 14L
#define RPC_S_INVALID_ARG 87L

// A new random (version 4, variant 1) identifier; RPC_S_OUT_OF_MEMORY, with
// *Uuid unchanged, when the system gives no random bytes; RPC_S_INVALID_ARG
// for a null pointer.
ZPLATFORM_EXTERN_C ZPLATFORM_API RPC_STATUS RPC_ENTRY UuidCreate(UUID* Uuid);
