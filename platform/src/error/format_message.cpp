/*
 * Implements FormatMessageA and FormatMessageW for system message ids only. The texts are English
 * and come from FindSystemMessage, and insert arguments are never read. LocalFree releases the
 * buffers these functions allocate.
 */
#include <cstdlib>
#include <cstring>

#include "platform/win_error.h"
#include "system_messages.h"

namespace {

// The texts we hold are English; 0 and the neutral ids ask for the user's or
// the system's default language, which is English here.
bool IsEnglishRequest(DWORD language) {
  // Any sublanguage of LANG_NEUTRAL counts, so 0 and the default-language ids all pass.
  if (PRIMARYLANGID(language) == LANG_NEUTRAL) return true;
  return language == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US) ||
         language == MAKELANGID(LANG_ENGLISH, SUBLANG_NEUTRAL);
}

// An insert sequence (%1 to %99) needs an argument.
bool HasInserts(std::string_view text) {
  // Looks only at the first digit after the percent sign; a single %1 to %9 is enough to match.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') return true;
  }
  return false;
}

template <class Char>
DWORD FormatSystemMessage(DWORD flags, DWORD message_id, DWORD language, Char* buffer, DWORD size) {
  // buffer must be non-null in both modes, because it is either the destination or where the
  // allocated pointer is stored.
  if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || (flags & FORMAT_MESSAGE_FROM_STRING) != 0 || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!IsEnglishRequest(language)) {
    SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return 0;
  }
  std::string_view text = zplatform::error::FindSystemMessage(message_id);
  if (text.empty()) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  // Arguments are never read: a text with inserts formats only when they are ignored.
  if ((flags & FORMAT_MESSAGE_IGNORE_INSERTS) == 0 && HasInserts(text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::size_t length = text.size();
  Char* out = buffer;
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // nSize is the minimum to allocate. For example, a 23-character text with nSize 0 allocates 24
    // characters, room for the terminator.
    std::size_t chars = length + 1 > size ? length + 1 : size;
    out = static_cast<Char*>(std::calloc(chars, sizeof(Char)));
    if (out == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    *reinterpret_cast<Char**>(buffer) = out;
  } else if (size < length + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The texts are ASCII, so widening byte by byte gives the same text in WCHAR.
  for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<Char>(static_cast<unsigned char>(text[i]));
  out[length] = Char(0);
  // The count excludes the terminating zero.
  return static_cast<DWORD>(length);
}

}  // namespace

ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId,
                                                            DWORD dwLanguageId, LPSTR lpBuffer, DWORD nSize,
                                                            va_list*) {
  return FormatSystemMessage<CHAR>(dwFlags, dwMessageId, dwLanguageId, lpBuffer, nSize);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID, DWORD dwMessageId,
                                                            DWORD dwLanguageId, LPWSTR lpBuffer, DWORD nSize,
                                                            va_list*) {
  return FormatSystemMessage<WCHAR>(dwFlags, dwMessageId, dwLanguageId, lpBuffer, nSize);
}

// Uses std::free to match the calloc in FormatSystemMessage; it always returns null.
ZPLATFORM_EXTERN_C ZPLATFORM_API HLOCAL WINAPI LocalFree(HLOCAL hMem) {
  std::free(hMem);
  return nullptr;
}
