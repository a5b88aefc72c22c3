// GUID text forms "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", task memory and
// new GUIDs.

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "class_sources.h"
#include "platform/objbase.h"
#include "platform/rpcdce.h"

namespace {

// Writes 38 code units and a terminator. Data1, Data2 and Data3 go out most significant byte
// first, so the text shows their numeric values on any host; Data4 bytes go out in stored order.
void Format(REFGUID g, OLECHAR* out) {
  static const char kHex[] = "0123456789ABCDEF";
  BYTE bytes[16];
  bytes[0] = static_cast<BYTE>(g.Data1 >> 24);
  bytes[1] = static_cast<BYTE>(g.Data1 >> 16);
  bytes[2] = static_cast<BYTE>(g.Data1 >> 8);
  bytes[3] = static_cast<BYTE>(g.Data1);
  bytes[4] = static_cast<BYTE>(g.Data2 >> 8);
  bytes[5] = static_cast<BYTE>(g.Data2);
  bytes[6] = static_cast<BYTE>(g.Data3 >> 8);
  bytes[7] = static_cast<BYTE>(g.Data3);
  std::memcpy(bytes + 8, g.Data4, 8);
  int k = 0;
  out[k++] = u'{';
  for (int i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 digit groups.
    if (i == 4 || i == 6 || i == 8 || i == 10) out[k++] = u'-';
    out[k++] = static_cast<OLECHAR>(kHex[bytes[i] >> 4]);
    out[k++] = static_cast<OLECHAR>(kHex[bytes[i] & 0xF]);
  }
  out[k++] = u'}';
  out[k] = 0;
}

int HexValue(OLECHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Exactly the braced form, hex digits in either case.
bool Parse(LPCOLESTR text, GUID* out) {
  if (text[0] != u'{') return false;
  BYTE bytes[16];
  int k = 1;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      if (text[k++] != u'-') return false;
    }
    const int hi = HexValue(text[k]);
    // The second digit is read only after the first is valid, so a terminator met mid-string stops
    // the scan without reading past it.
    const int lo = hi < 0 ? -1 : HexValue(text[k + 1]);
    if (lo < 0) return false;
    bytes[i] = static_cast<BYTE>(hi << 4 | lo);
    k += 2;
  }
  if (text[k] != u'}' || text[k + 1] != 0) return false;
  GUID g;
  g.Data1 = static_cast<DWORD>(bytes[0]) << 24 | static_cast<DWORD>(bytes[1]) << 16 |
            static_cast<DWORD>(bytes[2]) << 8 | bytes[3];
  g.Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
  g.Data3 = static_cast<WORD>(bytes[6] << 8 | bytes[7]);
  std::memcpy(g.Data4, bytes + 8, 8);
  *out = g;
  return true;
}

HRESULT AllocatedText(REFGUID g, LPOLESTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = static_cast<LPOLESTR>(CoTaskMemAlloc(CHARS_IN_GUID * sizeof(OLECHAR)));
  if (*out == nullptr) return E_OUTOFMEMORY;
  Format(g, *out);
  return S_OK;
}

}  // namespace

// A zero-byte request becomes one byte, so malloc and realloc are never asked for zero bytes,
// whose result each leaves to the implementation.
LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb == 0 ? 1 : cb); }

LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) { return std::realloc(pv, cb == 0 ? 1 : cb); }

void CoTaskMemFree(LPVOID pv) { std::free(pv); }

namespace {

// Version 4, variant 1 (RFC 4122), as the platform makes them.
bool RandomGuid(GUID* out) {
  BYTE bytes[16];
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked or be interrupted; EINTR is retried until all 16
  // bytes are filled, and any other error fails.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  // The top two bits of byte 8, the first Data4 byte, become 10.
  bytes[8] = static_cast<BYTE>((bytes[8] & 0x3F) | 0x80);
  GUID g;
  std::memcpy(&g.Data1, bytes, 4);
  std::memcpy(&g.Data2, bytes + 4, 2);
  std::memcpy(&g.Data3, bytes + 6, 2);
  // Data3 is filled in host order, then its high nibble is set to 4; Format prints Data3 most
  // significant first, so the 4 shows as the first digit of the third group.
  g.Data3 = static_cast<WORD>((g.Data3 & 0x0FFF) | 0x4000);
  std::memcpy(g.Data4, bytes + 8, 8);
  *out = g;
  return true;
}

}  // namespace

HRESULT CoCreateGuid(GUID* pguid) {
  if (pguid == nullptr) return E_INVALIDARG;
  return RandomGuid(pguid) ? S_OK : E_FAIL;
}

RPC_STATUS UuidCreate(UUID* Uuid) {
  if (Uuid == nullptr) return RPC_S_INVALID_ARG;
  return RandomGuid(Uuid) ? RPC_S_OK : RPC_S_OUT_OF_MEMORY;
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  // A buffer shorter than CHARS_IN_GUID gets nothing written, and the result is 0.
  if (lpsz == nullptr || cchMax < CHARS_IN_GUID) return 0;
  Format(rguid, lpsz);
  return CHARS_IN_GUID;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) { return AllocatedText(rclsid, lplpsz); }

HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) { return AllocatedText(rclsid, lplpsz); }

// The braced form, or else a ProgID, as on the platform; null is CLSID_NULL.
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (pclsid == nullptr) return E_INVALIDARG;
  if (lpsz == nullptr) {
    *pclsid = CLSID_NULL;
    return S_OK;
  }
  if (Parse(lpsz, pclsid)) return S_OK;
  // Parse leaves pclsid untouched when it fails; text starting with a brace is never looked up as
  // a ProgID, so a malformed braced GUID gives CO_E_CLASSSTRING.
  if (lpsz[0] != u'{' && SUCCEEDED(CLSIDFromProgID(lpsz, pclsid))) return S_OK;
  *pclsid = CLSID_NULL;
  return CO_E_CLASSSTRING;
}

HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
  if (lpiid == nullptr) return E_INVALIDARG;
  if (lpsz == nullptr) {
    *lpiid = IID_NULL;
    return S_OK;
  }
  // Interfaces have no ProgID fallback; bad text gives E_INVALIDARG and leaves lpiid unchanged.
  return Parse(lpsz, lpiid) ? S_OK : E_INVALIDARG;
}
