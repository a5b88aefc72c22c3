/*
 * Each thread keeps its own locale identifier, and SetThreadLocale stores any value unchecked and
 * always succeeds.
 */
#include "platform/winnls.h"

namespace {
thread_local LCID thread_locale = 0x0400;  // LOCALE_USER_DEFAULT
}

ZPLATFORM_EXTERN_C ZPLATFORM_API LCID WINAPI GetThreadLocale() { return thread_locale; }

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI SetThreadLocale(LCID Locale) {
  thread_locale = Locale;
  return TRUE;
}
