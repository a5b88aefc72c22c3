// Version information of module files: the RT_VERSION resource 1 of the
// module loaded from the file, a tree of blocks (length, value length,
// type, key, value, children, each part aligned to 32 bits).

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <string_view>

#include "../file/windows_path.h"
#include "../system/utf16.h"
#include "platform/libloaderapi.h"
#include "platform/resources.h"
#include "platform/win_error.h"
#include "platform/winver.h"

namespace {

// The version resource of the module loaded from `file`, or nullptr with the last error set.
const BYTE* VersionResource(LPCWSTR file, DWORD& size) {
  if (file == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The Windows-style path is translated to a POSIX path, and on failure the translator's error
  // code becomes the last error.
  const std::u16string path(file, zplatform::Utf16Length(file));
  DWORD error = 0;
  const auto posix = zplatform::file::ToPosixPath(path, error);
  if (!posix) {
    SetLastError(error);
    return nullptr;
  }
  struct stat info {};
  if (::stat(posix->c_str(), &info) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // Only a module already loaded: nothing is loaded (or run) to read a version.
  HMODULE module = nullptr;
  const std::u16string posix_wide = zplatform::ToUtf16(*posix);
  // With UNCHANGED_REFCOUNT no reference is taken, so there is nothing to release on any path out
  // of this function.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, posix_wide.c_str(), &module)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION);
  if (found == nullptr) return nullptr;
  // The returned bytes belong to the loaded module and are read in place, so the pointer is
  // meaningful only while that module stays loaded.
  size = SizeofResource(module, found);
  return static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
}

WORD ReadWord(const BYTE* at) { return static_cast<WORD>(at[0] | (at[1] << 8)); }

// Rounds up to a multiple of 4: 5 and 7 give 8, and 8 stays 8.
std::size_t Align(std::size_t offset) { return (offset + 3) & ~static_cast<std::size_t>(3); }

// One node of the tree, located by byte offsets from the start of the data; end bounds both the
// value and the children.
struct Block {
  std::size_t start = 0;
  std::size_t end = 0;  // start + length
  WORD value_length = 0;
  WORD type = 0;
  std::u16string key;
  std::size_t value = 0;     // offset of the value
  std::size_t children = 0;  // offset of the first child
};

// The block at `start` within `limit`; false when it does not fit.
bool ReadBlock(const BYTE* data, std::size_t start, std::size_t limit, Block& block) {
  // A block needs its 6-byte header inside the limit and a length that covers at least that header
  // without passing the parent's end.
  if (start + 6 > limit) return false;
  const WORD length = ReadWord(data + start);
  if (length < 6 || start + length > limit) return false;
  block.start = start;
  block.end = start + length;
  block.value_length = ReadWord(data + start + 2);
  block.type = ReadWord(data + start + 4);
  block.key.clear();
  std::size_t at = start + 6;
  // The key is a NUL-terminated UTF-16 string right after the header; a key that runs past end
  // rejects the block.
  for (;; at += 2) {
    if (at + 2 > block.end) return false;
    const char16_t c = ReadWord(data + at);
    if (c == 0) break;
    block.key += c;
  }
  block.value = Align(at + 2);
  // Type 1 counts the value in 16-bit characters, any other type in bytes. Example: a 3-character
  // key at 6..11 has its NUL at 12, so the value starts at Align(14) = 16; a text value_length of
  // 4 spans 8 bytes, and children start at 24.
  const std::size_t value_bytes = block.type == 1 ? std::size_t{block.value_length} * 2 : block.value_length;
  if (block.value + value_bytes > block.end) return false;
  block.children = Align(block.value + value_bytes);
  return true;
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameKey(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle != nullptr) *lpdwHandle = 0;
  DWORD size = 0;
  return VersionResource(lptstrFilename, size) != nullptr ? size : 0;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen,
                                                                 LPVOID lpData) {
  if (lpData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = 0;
  const BYTE* resource = VersionResource(lptstrFilename, size);
  if (resource == nullptr) return FALSE;
  // A dwLen smaller than the resource copies only the first dwLen bytes and still returns TRUE.
  std::memcpy(lpData, resource, size < dwLen ? size : dwLen);
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer,
                                                            UINT* puLen) {
  if (pBlock == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr) return FALSE;
  const auto* data = static_cast<const BYTE*>(pBlock);
  Block block;
  // The root's own length word serves as its limit, so the data must begin with a complete root
  // block.
  if (!ReadBlock(data, 0, ReadWord(data), block)) return FALSE;
  std::u16string_view path(lpSubBlock, zplatform::Utf16Length(lpSubBlock));
  // Walk the path one key at a time.
  while (!path.empty()) {
    while (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
    if (path.empty()) break;
    // Leading and repeated backslashes are skipped, so "\A\B" and "A\B" both descend to child A
    // and then to its child B; an empty path or "\" selects the root.
    const std::size_t slash = path.find(u'\\');
    const std::u16string_view key = path.substr(0, slash);
    path = slash == std::u16string_view::npos ? std::u16string_view() : path.substr(slash);
    Block child;
    bool found = false;
    // Siblings follow each other at 4-byte aligned offsets inside the parent; a malformed sibling
    // fails the whole query even if the key appears later.
    for (std::size_t at = block.children; at < block.end; at = Align(child.end)) {
      if (!ReadBlock(data, at, block.end, child)) return FALSE;
      if (SameKey(child.key, key)) {
        found = true;
        break;
      }
    }
    if (!found) return FALSE;
    block = child;
  }
  // A node without a value fails. puLen receives value_length, which counts characters for text
  // values, and the buffer points into pBlock rather than to a copy.
  if (block.value_length == 0) return FALSE;
  *lplpBuffer = const_cast<BYTE*>(data + block.value);
  if (puLen != nullptr) *puLen = block.value_length;
  return TRUE;
}
