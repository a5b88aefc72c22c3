// BSTR: the byte length is a 32-bit value just before the first character,
// and two NUL bytes follow the text. The header block is 8 bytes so that the
// text stays 8-byte aligned, as on the platform's 64-bit target.

#include <cstdlib>
#include <cstring>

#include "platform/oleauto.h"

namespace {

constexpr std::size_t kHeader = 8;
// The length prefix is 32 bits; keep room for the header and terminator.
constexpr std::size_t kMaxBytes = 0x7FFFFFF0u;

char* BlockOf(BSTR bstr) { return reinterpret_cast<char*>(bstr) - kHeader; }

// A block for `bytes` bytes of text with an uninitialised text area.
BSTR Allocate(std::size_t bytes) {
  if (bytes > kMaxBytes) return nullptr;
  auto* block = static_cast<char*>(std::malloc(kHeader + bytes + sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  const std::uint32_t length = static_cast<std::uint32_t>(bytes);
  std::memset(block, 0, kHeader - sizeof(length));
  std::memcpy(block + kHeader - sizeof(length), &length, sizeof(length));
  // Two NUL bytes after the text; with an odd byte length the character
  // count rounds down and the terminator still ends the last whole character.
  block[kHeader + bytes] = 0;
  block[kHeader + bytes + 1] = 0;
  return reinterpret_cast<BSTR>(block + kHeader);
}

std::size_t Length(const OLECHAR* psz) {
  std::size_t n = 0;
  while (psz[n] != 0) ++n;
  return n;
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  const std::size_t bytes = static_cast<std::size_t>(ui) * sizeof(OLECHAR);
  BSTR result = Allocate(bytes);
  if (result == nullptr) return nullptr;
  if (strIn != nullptr)
    std::memcpy(result, strIn, bytes);
  else
    std::memset(result, 0, bytes);
  return result;
}

BSTR SysAllocString(const OLECHAR* psz) {
  if (psz == nullptr) return nullptr;
  const std::size_t n = Length(psz);
  if (n > kMaxBytes / sizeof(OLECHAR)) return nullptr;
  return SysAllocStringLen(psz, static_cast<UINT>(n));
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) {
  BSTR result = Allocate(len);
  if (result == nullptr) return nullptr;
  if (psz != nullptr)
    std::memcpy(result, psz, len);
  else
    std::memset(result, 0, len);
  return result;
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
  if (pbstr == nullptr) return FALSE;
  // psz may point into *pbstr: copy before freeing.
  BSTR fresh = SysAllocStringLen(psz, len);
  if (fresh == nullptr) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = fresh;
  return TRUE;
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
  if (pbstr == nullptr) return FALSE;
  if (psz == nullptr) {
    SysFreeString(*pbstr);
    *pbstr = nullptr;
    return TRUE;
  }
  const std::size_t n = Length(psz);
  if (n > kMaxBytes / sizeof(OLECHAR)) return FALSE;
  return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(n));
}

void SysFreeString(BSTR bstrString) {
  if (bstrString != nullptr) std::free(BlockOf(bstrString));
}

UINT SysStringByteLen(BSTR bstr) {
  if (bstr == nullptr) return 0;
  std::uint32_t length;
  std::memcpy(&length, BlockOf(bstr) + kHeader - sizeof(length), sizeof(length));
  return length;
}

UINT SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }
