/*
 * Opens a Windows file with CreateFileW and serves the stream operations on its handle. The
 * constructor checks the access and mode values, converts the UTF-8 path and, from 260 units,
 * makes it an absolute "\\?\" path. Every later operation goes through Handle(), which fails with
 * StreamClosed once the handle was moved away. Seeks are range-checked against the current size
 * before the pointer moves, and set_size and read_all move the pointer for their work and then
 * restore or clamp it.
 */
#include "foundation/iostreams/file_stream.h"

#include <utility>
#include <vector>

#include "foundation/iostreams/iostreams_exception.h"
#include "foundation/liberror/system_exception.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/fileapi.h"
#include "platform/win_error.h"

namespace iostreams {
namespace {

// Indexed by the FileAccess value minus one, so Read, Write and ReadWrite pick entries 0, 1 and 2.
constexpr DWORD kDesiredAccess[] = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_READ | FILE_GENERIC_WRITE};
constexpr std::size_t kLongPath = 260;

std::u16string WidePath(const std::string& path) {
  std::u16string wide;
  try {
    wide = zn1cutils::utf8_to_utf16(path);
  } catch (const liberror::Exception&) {
    // A path that is not valid UTF-8 is reported as a system error, not as the converter's own
    // exception.
    throw liberror::SystemException(ERROR_NO_UNICODE_TRANSLATION, "MultiByteToWideChar");
  }
  if (wide.size() < kLongPath) return wide;

  // With a zero-size buffer the call returns the size needed, terminator included.
  DWORD needed = GetFullPathNameW(platform::as_wide(wide.c_str()), 0, nullptr, nullptr);
  if (needed == 0) throw liberror::SystemException(static_cast<int>(GetLastError()), "GetFullPathNameW");
  std::u16string full(needed, u'\0');
  const DWORD length =
      GetFullPathNameW(platform::as_wide(wide.c_str()), needed, platform::as_wide(full.data()), nullptr);
  // On success the second call returns the length without the terminator, so a value of `needed`
  // or more means the full path no longer fits the buffer sized by the first call.
  if (length == 0 || length >= needed) throw liberror::SystemException(static_cast<int>(GetLastError()), "GetFullPathNameW");
  full.resize(length);

  const std::u16string_view view(full);
  if (view.starts_with(u"\\\\?\\") || view.starts_with(u"\\\\.\\") || view.starts_with(u"\\??\\")) return full;
  // A UNC path "\\server\share\f" becomes "\\?\UNC\server\share\f".
  if (view.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + full.substr(2);
  return u"\\\\?\\" + full;
}

}  // namespace

FileStream::FileStream(std::string path, FileAccess access, FileMode mode, std::uint32_t share_mode,
                       std::uint32_t flags)
    : path_(std::move(path)), access_(access), mode_(mode), share_mode_(share_mode) {
  const auto access_value = static_cast<unsigned>(access);
  if (access_value < 1 || access_value > 3) throw IOStreamsException(errors::InvalidFileAccess);
  const auto mode_value = static_cast<unsigned>(mode);
  if (mode_value < 1 || mode_value > 5) throw IOStreamsException(errors::InvalidFileMode);
  const std::u16string wide = WidePath(path_);
  // FileMode values 1 to 5 are passed straight through as the CreateFileW disposition, CREATE_NEW
  // through TRUNCATE_EXISTING.
  HANDLE handle = CreateFileW(platform::as_wide(wide.c_str()), kDesiredAccess[access_value - 1], share_mode_, nullptr,
                              mode_value, flags == 0 ? FILE_ATTRIBUTE_NORMAL : flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw liberror::SystemException(static_cast<int>(GetLastError()), "CreateFile");
  file_.reset(handle);
}

FileStream::FileStream(FileStream&& other) noexcept
    : path_(std::move(other.path_)),
      file_(std::move(other.file_)),
      access_(other.access_),
      mode_(other.mode_),
      share_mode_(other.share_mode_) {}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
  path_ = std::move(other.path_);
  file_ = std::move(other.file_);
  access_ = other.access_;
  mode_ = other.mode_;
  share_mode_ = other.share_mode_;
  return *this;
}

void* FileStream::Handle() const {
  // A moved-from stream holds INVALID_HANDLE_VALUE, so every operation that needs the handle fails
  // here with code 5.
  if (file_.get() == INVALID_HANDLE_VALUE) throw IOStreamsException(errors::StreamClosed);
  return file_.get();
}

void FileStream::MoveTo(std::int64_t distance, std::uint32_t method, const char* call) {
  LARGE_INTEGER move{};
  move.QuadPart = distance;
  if (!SetFilePointerEx(Handle(), move, nullptr, method))
    throw liberror::SystemException(static_cast<int>(GetLastError()), call);
}

std::uint64_t FileStream::size() {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(Handle(), &size)) throw liberror::SystemException(static_cast<int>(GetLastError()), "GetFileSizeEx");
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::uint64_t FileStream::position() {
  LARGE_INTEGER zero{}, at{};
  // Moving by zero from the current pointer reports where the pointer already is.
  if (!SetFilePointerEx(Handle(), zero, &at, FILE_CURRENT))
    throw liberror::SystemException(static_cast<int>(GetLastError()), "SetFilePointerEx");
  return static_cast<std::uint64_t>(at.QuadPart);
}

void FileStream::seek(std::int64_t offset, SeekOrigin origin) {
  const auto total = static_cast<std::int64_t>(size());
  const std::int64_t base = origin == SeekOrigin::Current ? static_cast<std::int64_t>(position())
                            : origin == SeekOrigin::End   ? total
                                                          : 0;
  const std::int64_t target = base + offset;
  // The end itself is allowed; for size 100, position 40 and Current -50, the target is -10 and
  // the seek fails.
  if (target < 0 || target > total) throw IOStreamsException(errors::OffsetBeyondSize);
  const std::uint32_t method = origin == SeekOrigin::Current ? FILE_CURRENT
                               : origin == SeekOrigin::End   ? FILE_END
                                                             : FILE_BEGIN;
  // The range check used `target`, but the OS gets the original offset with the matching method,
  // which lands on the same place.
  MoveTo(offset, method, "SetFilePointerEx");
}

void FileStream::set_size(std::uint64_t size) {
  const std::uint64_t at = position();
  // SetEndOfFile cuts or extends the file at the pointer, so the pointer is placed at the new size
  // first.
  if (size != at) MoveTo(static_cast<std::int64_t>(size), FILE_BEGIN, "SetFilePointerEx");
  if (!SetEndOfFile(Handle())) throw liberror::SystemException(static_cast<int>(GetLastError()), "SetEndOfFile");
  if (size != at) {
    // A pointer that was past the new end is left at the end: at 80 with a new size of 50 it ends
    // at 50; otherwise it returns to its old place.
    if (at > size) {
      MoveTo(0, FILE_END, "SetFilePointerEx");
    } else {
      MoveTo(static_cast<std::int64_t>(at), FILE_BEGIN, "SetFilePointerEx");
    }
  }
}

std::uint32_t FileStream::write(std::span<const std::byte> data) {
  DWORD written = 0;
  if (!WriteFile(Handle(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr))
    throw liberror::SystemException(static_cast<int>(GetLastError()), "WriteFile");
  return written;
}

std::uint32_t FileStream::read(std::span<std::byte> buffer) {
  DWORD read = 0;
  if (!ReadFile(Handle(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
    throw liberror::SystemException(static_cast<int>(GetLastError()), "ReadFile");
  return read;
}

std::string FileStream::read_all(IToStringTransform<std::byte>& transform) {
  const std::uint64_t total = size();
  if (total == 0) return {};
  // Files of 2^31 bytes or more are refused, so the size fits the unsigned count passed to
  // output_size and transform.
  if (total >= 0x80000000ull) throw IOStreamsException(errors::StreamTooLarge);
  std::string result;
  result.reserve(transform.output_size(static_cast<unsigned int>(total)));
  const Sink sink = [&result](const char* data, unsigned int count) { result.append(data, count); };
  const std::uint64_t at = position();
  seek(0, SeekOrigin::Begin);
  std::vector<std::byte> block(4096);
  // Reads from the start in 4096-byte blocks, one read per block of the size taken above: 5000
  // bytes take two reads.
  for (std::uint64_t reads = (total + 4095) / 4096; reads > 0; --reads) {
    const std::uint32_t n = read(block);
    transform.transform(block.data(), n, sink);
  }
  transform.finish(sink);
  // The pointer goes back to where it was before the call.
  seek(static_cast<std::int64_t>(at), SeekOrigin::Begin);
  return result;
}

}  // namespace iostreams
