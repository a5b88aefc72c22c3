/*
 * Translates POSIX errno values into Win32 error codes, and sets them as the thread's last error
 * so POSIX-backed calls can fail in the Win32 manner.
 */
#include "errno_error.h"

#include <cerrno>

#include "platform/win_error.h"

namespace zplatform::error {

// Several errno values share one code (EACCES, EPERM and EISDIR all give access denied), and every
// unlisted value becomes ERROR_IO_DEVICE, so the mapping cannot be reversed.
DWORD Win32FromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case EPIPE: return ERROR_BROKEN_PIPE;
    default: return ERROR_IO_DEVICE;
  }
}

// errno is read at the time of the call, so this must run before anything else that could change
// errno. It always returns FALSE, so it can be returned directly.
BOOL FailWithErrno() {
  SetLastError(Win32FromErrno(errno));
  return FALSE;
}

}  // namespace zplatform::error
