#pragma once

// The process's thread pool, as far as the system needs it: simple
// callbacks queued to the default pool.
//
// Threads are reused: a thread that finishes a callback takes the next one
// queued, and waits a while for more before it ends. When a callback is
// queued and no thread is idle, the pool starts one more thread at once, so
// a callback that waits for callbacks it queued itself never waits for a
// thread that cannot come. The pool has no upper limit.

#include "platform/export.h"
#include "platform/win_types.h"

typedef struct TP_CALLBACK_INSTANCE* PTP_CALLBACK_INSTANCE;
typedef struct TP_CALLBACK_ENVIRON_V3* PTP_CALLBACK_ENVIRON;
typedef void(WINAPI* PTP_SIMPLE_CALLBACK)(PTP_CALLBACK_INSTANCE Instance, PVOID Context);

// Queues pfns(instance, pv) on the default pool. Only the default callback
// environment (NULL) is supported; any other answers FALSE with
// ERROR_INVALID_PARAMETER, as does a NULL callback. FALSE with
// ERROR_NOT_ENOUGH_MEMORY when no thread could be started for it.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI TrySubmitThreadpoolCallback(PTP_SIMPLE_CALLBACK pfns, PVOID pv,
                                                                         PTP_CALLBACK_ENVIRON pcbe);
