#include "foundation/core/utils/fs/file.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "foundation/core/utils/fs/windows_path.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/fileapi.h"
#include "platform/processthreadsapi.h"
#include "platform/win_error.h"

namespace core::utils::fs {
namespace {

std::string SafeName(std::string_view name) {
  std::string safe(name);
  for (char& c : safe) {
    if (InvalidFileNameChars.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      c = '_';
    }
  }
  if (!safe.empty() && std::all_of(safe.begin(), safe.end(), [](char c) { return c == '.'; })) {
    std::fill(safe.begin(), safe.end(), '_');
  }
  return safe;
}

// Chunks below 2^31 keep every transfer within one call's DWORD count.
constexpr std::size_t kChunk = std::size_t{1} << 30;

}  // namespace

File::File(std::u16string path)
    : FileSystemItem(std::move(path)), directory_(std::u16string(details::ParentPath(GetPath()))) {}

File::File(const Directory& directory, std::string_view name)
    : FileSystemItem(directory.Combine(SafeName(name))), directory_(directory) {}

std::vector<std::byte> File::Read() const {
  FileHandle handle = Open(GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle.get(), &size)) ThrowError(GetLastError());
  if (size.QuadPart >= (LONGLONG{1} << 31)) throw std::length_error("vector too long");
  std::vector<std::byte> content(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < content.size()) {
    const auto want = static_cast<DWORD>(std::min(kChunk, content.size() - done));
    DWORD got = 0;
    if (!ReadFile(handle.get(), content.data() + done, want, &got, nullptr)) ThrowError(GetLastError());
    // The file shrank under us: a short content must not pass as the file's.
    if (got == 0) ThrowError(ERROR_HANDLE_EOF);
    done += got;
  }
  return content;
}

void File::Write(std::size_t size, const void* data) const {
  Replacement replacement(*this);
  replacement.Append(data, size);
  replacement.Commit();
}

// The bytes go to a new file beside the target, which then takes the target's
// name in one rename: a reader sees the old content or the whole new one, and
// a failure midway leaves the old file as it was.
File::Replacement::~Replacement() {
  if (handle_.get() == INVALID_HANDLE_VALUE) return;
  handle_.reset();
  DeleteFileW(platform::as_wide(temporary_.c_str()));
}

void File::Replacement::Discard(DWORD error) {
  if (handle_.get() != INVALID_HANDLE_VALUE) {
    handle_.reset();
    DeleteFileW(platform::as_wide(temporary_.c_str()));
  }
  target_.ThrowError(error);
}

void File::Replacement::Append(const void* data, std::size_t size) {
  if (handle_.get() == INVALID_HANDLE_VALUE) handle_ = target_.OpenTemporary(temporary_);
  const auto* bytes = static_cast<const std::byte*>(data);
  std::size_t done = 0;
  while (done < size) {
    const auto want = static_cast<DWORD>(std::min(kChunk, size - done));
    DWORD put = 0;
    if (!WriteFile(handle_.get(), bytes + done, want, &put, nullptr)) Discard(GetLastError());
    if (put == 0) Discard(ERROR_WRITE_FAULT);
    done += put;
  }
  size_ += size;
}

void File::Replacement::Commit() {
  if (handle_.get() == INVALID_HANDLE_VALUE) handle_ = target_.OpenTemporary(temporary_);
  // Closed before the rename, so that every byte is in the file it names.
  handle_.reset();
  if (!MoveFileExW(platform::as_wide(temporary_.c_str()), platform::as_wide(target_.GetLongPath().c_str()), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    DeleteFileW(platform::as_wide(temporary_.c_str()));
    target_.ThrowError(error);
  }
}

FileHandle File::OpenTemporary(std::u16string& temporary) const {
  static std::atomic<unsigned> counter{0};
  const std::u16string pid = zn1cutils::utf8_to_utf16(std::to_string(GetCurrentProcessId()));
  for (;;) {
    const std::u16string n = zn1cutils::utf8_to_utf16(std::to_string(counter.fetch_add(1)));
    temporary = GetLongPath() + u"." + pid + u"-" + n + u".tmp";
    HANDLE handle = CreateFileW(platform::as_wide(temporary.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return FileHandle(handle);
    const DWORD error = GetLastError();
    // A leftover of an earlier process with the same id: take the next name.
    if (error != ERROR_FILE_EXISTS) ThrowError(error);
  }
}

}  // namespace core::utils::fs
