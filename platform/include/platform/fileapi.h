#pragma once

// Files and directories on POSIX. Paths are the platform's: "\" or "/" as
// separators, optionally in the long form "\\?\"; "\tmp\a.txt" is the POSIX
// file /tmp/a.txt. Paths with a drive letter or a network share name nothing
// here and fail as missing (ERROR_PATH_NOT_FOUND, ERROR_BAD_NETPATH).
// Share modes are accepted and not enforced: POSIX has no mandatory sharing.

#include "platform/handleapi.h"
#include "platform/win_types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u

#define FILE_READ_DATA 0x00000001
#define FILE_WRITE_DATA 0x00000002
#define FILE_APPEND_DATA 0x00000004
#define FILE_GENERIC_READ 0x00120089
#define FILE_GENERIC_WRITE 0x00120116

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000

#define MOVEFILE_REPLACE_EXISTING 0x00000001

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

ZPLATFORM_EXTERN_C ZPLATFORM_API HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                                          LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                                          DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                                          HANDLE hTemplateFile);

// Reads until nNumberOfBytesToRead bytes have moved or the file ends.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
// Writes until every byte has moved or the system refuses.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                                                             PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI SetEndOfFile(HANDLE hFile);

// Renames a file within its file system, in one step: no moment exists when
// the new name is missing or half there. Without MOVEFILE_REPLACE_EXISTING an
// existing target fails with ERROR_ALREADY_EXISTS; other flags are refused.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName,
                                                        DWORD dwFlags);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName,
                                                             LPSECURITY_ATTRIBUTES lpSecurityAttributes);

// The absolute form of a path, with "\" separators, "." and ".." resolved
// and the current directory written as "\home\user". Returns the length
// without the NUL, or the size needed (NUL included) when nBufferLength is
// too small, or 0 with the last error set.
ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength,
                                                              LPWSTR lpBuffer, LPWSTR* lpFilePart);
