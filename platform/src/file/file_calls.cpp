/*
 * Implements the platform's file calls over POSIX descriptors. CreateFileW turns the wide path
 * into a POSIX path with ToPosixPath, opens it and registers a FileObject in the handle table.
 * ReadFile, WriteFile, GetFileSizeEx, SetFilePointerEx and SetEndOfFile look the handle up as a
 * FileObject and act on its descriptor, so they all share one file position. Failures go through
 * SetLastError, with errno mapped by OpenError or FailWithErrno. ENOENT is split into
 * file-not-found and path-not-found by checking the parent folder.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "../error/errno_error.h"
#include "../handle/kernel_object.h"
#include "platform/fileapi.h"
#include "platform/win_error.h"
#include "windows_path.h"

namespace {

using zplatform::error::FailWithErrno;

// Owns the descriptor for the life of its handle; CloseHandle drops the table's reference, and the
// descriptor closes when the last looked-up pointer is released.
class FileObject : public zplatform::KernelObject {
 public:
  explicit FileObject(int fd) : fd(fd) {}
  ~FileObject() override { ::close(fd); }
  const int fd;
};

// Counts up to the terminating zero; a null pointer gives an empty view, which ToPosixPath and
// FullPath turn into an error.
std::u16string_view ViewOf(LPCWSTR text) {
  if (text == nullptr) return {};
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return {text, n};
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// ENOENT says "file not found" only when the folder that should hold it exists.
DWORD MissingError(const std::string& path) {
  // Example: "/a/b/" loses its trailing slash and gives parent "/a"; a name with no slash at all
  // is file-not-found, and "/x" checks the root "/".
  std::string parent = path;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  auto slash = parent.rfind('/');
  if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
  parent.resize(slash == 0 ? 1 : slash);
  struct stat st;
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD OpenError(int error, const std::string& path) {
  return error == ENOENT ? MissingError(path) : zplatform::error::Win32FromErrno(error);
}

}  // namespace

ZPLATFORM_EXTERN_C ZPLATFORM_API HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD,
                                                          LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                                                          DWORD dwFlagsAndAttributes, HANDLE) {
  DWORD error = ERROR_SUCCESS;
  auto path = zplatform::file::ToPosixPath(ViewOf(lpFileName), error);
  if (!path) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  // GENERIC_ALL counts as both read and write; a request for neither opens read-only, since open
  // needs one access mode.
  const bool read = dwDesiredAccess & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA);
  const bool write = dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA);
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  switch (dwCreationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    // Truncation is asked for only when the descriptor can write; without write access an existing
    // file is opened as is.
    case CREATE_ALWAYS: flags |= O_CREAT | (write ? O_TRUNC : 0); break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  // Checked before open, because after O_CREAT the file always exists; the result only decides
  // ERROR_ALREADY_EXISTS below.
  struct stat before;
  const bool existed = ::stat(path->c_str(), &before) == 0;
  int fd;
  // Retries when a signal interrupts the open; mode 0666 applies only to a file that O_CREAT
  // makes.
  do {
    fd = ::open(path->c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetLastError(OpenError(errno, *path));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // A directory opens read-only, so it is refused here unless FILE_FLAG_BACKUP_SEMANTICS asks for
  // a directory handle.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && !(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = zplatform::RegisterHandle(std::make_unique<FileObject>(fd));
  // Success still sets the last error: ERROR_ALREADY_EXISTS tells a caller of CREATE_ALWAYS or
  // OPEN_ALWAYS that the file was there, otherwise it is cleared to ERROR_SUCCESS.
  const bool reports_existing = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
  SetLastError(reports_existing && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToRead != 0)) return Fail(ERROR_INVALID_PARAMETER);
  auto file = zplatform::LookupHandle<FileObject>(hFile);
  if (!file) return FALSE;
  auto* out = static_cast<char*>(lpBuffer);
  DWORD done = 0;
  // Loops because read may return fewer bytes than asked; it stops at end of file, so TRUE with a
  // short count means end of file was reached.
  while (done < nNumberOfBytesToRead) {
    ssize_t n = ::read(file->fd, out + done, nNumberOfBytesToRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
      return FailWithErrno();
    }
    if (n == 0) break;  // end of file
    done += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToWrite != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  auto file = zplatform::LookupHandle<FileObject>(hFile);
  if (!file) return FALSE;
  const auto* in = static_cast<const char*>(lpBuffer);
  DWORD done = 0;
  // Repeats partial writes until every byte is written; on an error the bytes written so far are
  // reported along with the failure.
  while (done < nNumberOfBytesToWrite) {
    ssize_t n = ::write(file->fd, in + done, nNumberOfBytesToWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
      return FailWithErrno();
    }
    done += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  if (lpFileSize == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  auto file = zplatform::LookupHandle<FileObject>(hFile);
  if (!file) return FALSE;
  struct stat st;
  if (::fstat(file->fd, &st) != 0) return FailWithErrno();
  lpFileSize->QuadPart = st.st_size;
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                                                             PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod) {
  int whence = dwMoveMethod == FILE_BEGIN ? SEEK_SET : dwMoveMethod == FILE_CURRENT ? SEEK_CUR
             : dwMoveMethod == FILE_END   ? SEEK_END : -1;
  if (whence < 0) return Fail(ERROR_INVALID_PARAMETER);
  auto file = zplatform::LookupHandle<FileObject>(hFile);
  if (!file) return FALSE;
  // The new position is computed here and set with SEEK_SET, so a move that would land before 0
  // can be refused with ERROR_NEGATIVE_SEEK. Example: size 10, FILE_END, distance -11 gives 11 >
  // 10 and fails; distance -4 lands at 6.
  off_t base = 0;
  if (whence == SEEK_CUR) base = ::lseek(file->fd, 0, SEEK_CUR);
  if (whence == SEEK_END) {
    struct stat st;
    if (::fstat(file->fd, &st) != 0) return FailWithErrno();
    base = st.st_size;
  }
  if (base < 0) return FailWithErrno();
  if (liDistanceToMove.QuadPart < 0 && -liDistanceToMove.QuadPart > base) return Fail(ERROR_NEGATIVE_SEEK);
  off_t target = base + liDistanceToMove.QuadPart;
  off_t at = ::lseek(file->fd, target, SEEK_SET);
  if (at < 0) return FailWithErrno();
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = at;
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  auto file = zplatform::LookupHandle<FileObject>(hFile);
  if (!file) return FALSE;
  // ftruncate cuts the file at the current position, or extends it with zeros when the position is
  // past the end.
  off_t at = ::lseek(file->fd, 0, SEEK_CUR);
  if (at < 0 || ::ftruncate(file->fd, at) != 0) return FailWithErrno();
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName,
                                                        DWORD dwFlags) {
  // Only MOVEFILE_REPLACE_EXISTING is handled; any other flag bit fails.
  if (dwFlags & ~static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_INVALID_PARAMETER);
  DWORD error = ERROR_SUCCESS;
  auto from = zplatform::file::ToPosixPath(ViewOf(lpExistingFileName), error);
  if (!from) return Fail(error);
  auto to = zplatform::file::ToPosixPath(ViewOf(lpNewFileName), error);
  if (!to) return Fail(error);
  struct stat st;
  // lstat checks the source first, so a missing source is reported against its own path rather
  // than the destination's.
  if (::lstat(from->c_str(), &st) != 0) return Fail(OpenError(errno, *from));
  // Without the flag, RENAME_NOREPLACE makes the rename fail with EEXIST if the destination
  // exists.
  const unsigned flags = (dwFlags & MOVEFILE_REPLACE_EXISTING) ? 0 : RENAME_NOREPLACE;
  if (::renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), flags) == 0) return TRUE;
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  // The platform will not put a file in the place of a directory.
  if (errno == EISDIR || errno == ENOTEMPTY) return Fail(ERROR_ACCESS_DENIED);
  // Remaining errors are mapped against the destination, so ENOENT there means its folder is
  // missing.
  return Fail(OpenError(errno, *to));
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  DWORD error = ERROR_SUCCESS;
  auto path = zplatform::file::ToPosixPath(ViewOf(lpFileName), error);
  if (!path) return Fail(error);
  if (::unlink(path->c_str()) == 0) return TRUE;
  if (errno == EISDIR) return Fail(ERROR_ACCESS_DENIED);
  return Fail(OpenError(errno, *path));
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  DWORD error = ERROR_SUCCESS;
  auto path = zplatform::file::ToPosixPath(ViewOf(lpPathName), error);
  if (!path) return Fail(error);
  if (::mkdir(path->c_str(), 0777) == 0) return TRUE;
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
  return FailWithErrno();
}

ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength,
                                                              LPWSTR lpBuffer, LPWSTR* lpFilePart) {
  DWORD error = ERROR_SUCCESS;
  auto full = zplatform::file::FullPath(ViewOf(lpFileName), error);
  if (!full) {
    SetLastError(error);
    return 0;
  }
  // With too small a buffer, or none, the size needed including the terminating zero is returned;
  // on success, the length without it. Example: \a\b.txt needs 9 and returns 8 once copied.
  if (full->size() + 1 > nBufferLength || lpBuffer == nullptr) return static_cast<DWORD>(full->size() + 1);
  std::memcpy(lpBuffer, full->c_str(), (full->size() + 1) * sizeof(WCHAR));
  if (lpFilePart) {
    // The file part starts after the last backslash; it is null for a result ending in a
    // backslash, such as a root, or with no backslash at all.
    auto last = full->find_last_of(u'\\');
    *lpFilePart = (last == std::u16string::npos || last + 1 == full->size()) ? nullptr : lpBuffer + last + 1;
  }
  return static_cast<DWORD>(full->size());
}
