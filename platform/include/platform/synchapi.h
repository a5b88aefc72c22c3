#pragma once

// Mutexes and waiting on them.
//
// A named mutex is one object for every process of the machine: it lives as
// a lock file in the machine's shared-memory directory (/dev/shm, else
// /run/lock, else /tmp), whose name is made from the mutex name by escaping
// every character but letters, digits, '_' and '-' (a long name goes by its
// SHA-256 digest), so no name can reach another directory. The file goes
// when the last handle of the machine to it is closed. Ownership follows the
// platform: the thread that acquired the mutex owns it, may acquire it again
// without waiting (each acquisition needs its own release), and only it can
// release it. A mutex whose owner thread or process ended without releasing
// it is abandoned: the next wait acquires it and answers WAIT_ABANDONED.

#include "platform/win_types.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 WAIT_ABANDONED
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

#define SYNCHRONIZE 0x00100000u
#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x001F0001u

// Creates the mutex of that name, or opens it when it exists (the last
// error is then ERROR_ALREADY_EXISTS and bInitialOwner is ignored). A NULL
// name makes a mutex of this process alone. The security descriptor of
// lpMutexAttributes, when given, decides who else may open the lock file:
// one that grants access to Everyone makes it readable and writable by all
// users, anything else by its creator only.
ZPLATFORM_EXTERN_C ZPLATFORM_API HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                                                            LPCWSTR lpName);

// Opens an existing mutex; ERROR_FILE_NOT_FOUND when there is none of that name.
ZPLATFORM_EXTERN_C ZPLATFORM_API HANDLE WINAPI OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);

// Gives one acquisition back; ERROR_NOT_OWNER when the calling thread does
// not own the mutex.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI ReleaseMutex(HANDLE hMutex);

// Waits up to dwMilliseconds (INFINITE: without limit) for a mutex:
// WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT, or WAIT_FAILED with the last
// error set.
ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
