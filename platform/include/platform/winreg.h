#pragma once

// The registry. Each root is a hive file under the platform home
// (registry/HKLM, registry/HKCU, ...); a change locks the hive, rewrites it to
// a temporary file and renames that into place, so that concurrent processes
// never see half a hive. HKEY_CLASSES_ROOT merges HKCU\Software\Classes over
// HKLM\Software\Classes. There is one view of the registry: KEY_WOW64_64KEY
// and KEY_WOW64_32KEY are accepted and change nothing. Names of keys and
// values compare without regard to case. When the machine hive has no value
// HKLM\SOFTWARE\Microsoft\Cryptography\MachineGuid, that value reads as the
// machine's /etc/machine-id in GUID form.

#include "platform/win_error.h"
#include "platform/win_types.h"

typedef LONG LSTATUS;
typedef DWORD ACCESS_MASK;
typedef ACCESS_MASK REGSAM;
typedef HKEY* PHKEY;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000000))))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000001))))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000002))))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000003))))
#define HKEY_CURRENT_CONFIG (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000005))))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_RESOURCE_LIST 8
#define REG_FULL_RESOURCE_DESCRIPTOR 9
#define REG_RESOURCE_REQUIREMENTS_LIST 10
#define REG_QWORD 11
#define REG_QWORD_LITTLE_ENDIAN 11

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_EXECUTE KEY_READ
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_RESERVED 0x00000000
#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
#define REG_OPTION_CREATE_LINK 0x00000002
#define REG_OPTION_BACKUP_RESTORE 0x00000004
#define REG_OPTION_OPEN_LINK 0x00000008

#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

#define RRF_RT_REG_NONE 0x00000001
#define RRF_RT_REG_SZ 0x00000002
#define RRF_RT_REG_EXPAND_SZ 0x00000004
#define RRF_RT_REG_BINARY 0x00000008
#define RRF_RT_REG_DWORD 0x00000010
#define RRF_RT_REG_MULTI_SZ 0x00000020
#define RRF_RT_REG_QWORD 0x00000040
#define RRF_RT_DWORD (RRF_RT_REG_BINARY | RRF_RT_REG_DWORD)
#define RRF_RT_QWORD (RRF_RT_REG_BINARY | RRF_RT_REG_QWORD)
#define RRF_RT_ANY 0x0000FFFF
#define RRF_SUBKEY_WOW6464KEY 0x00010000
#define RRF_SUBKEY_WOW6432KEY 0x00020000
#define RRF_NOEXPAND 0x10000000
#define RRF_ZEROONFAILURE 0x20000000

// Opens an existing key; a null or empty sub-key opens the key itself again.
// A missing key gives ERROR_FILE_NOT_FOUND and *phkResult NULL.
ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions,
                                                             REGSAM samDesired, PHKEY phkResult);

// Opens a key, creating it and its missing parents first.
ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved,
                                                               LPWSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                                                               const LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                                               PHKEY phkResult, LPDWORD lpdwDisposition);

// Releases a key opened above; the predefined roots stay open.
ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegCloseKey(HKEY hKey);

// The type and the stored bytes of a value, as stored (a string keeps the
// terminating NULs it was written with, or none). With lpData NULL only the
// size is answered; a buffer too small gives ERROR_MORE_DATA and the size.
ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved,
                                                                LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);

// Reads a value of hkey or of its sub-key, restricted to the types of dwFlags
// (RRF_RT_*); strings come back NUL-terminated and REG_EXPAND_SZ expanded
// unless RRF_NOEXPAND.
ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue,
                                                            DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                                                            LPDWORD pcbData);

ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved,
                                                              DWORD dwType, const BYTE* lpData, DWORD cbData);

ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);

// Deletes a key that has no sub-keys (a key with sub-keys gives ERROR_ACCESS_DENIED).
ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired,
                                                               DWORD Reserved);

// Deletes the sub-key with everything below it; with lpSubKey NULL, deletes
// the values and sub-keys of hKey and keeps hKey itself.
ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);

// The sub-keys and values of a key by index, in the order of their names
// (sub-keys) and of their creation (values); past the last, ERROR_NO_MORE_ITEMS.
ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName,
                                                             LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                                                             LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
ZPLATFORM_EXTERN_C ZPLATFORM_API LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName,
                                                             LPDWORD lpcchValueName, LPDWORD lpReserved,
                                                             LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
