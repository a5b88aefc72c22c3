#pragma once

// The calling thread's locale.

#include "platform/win_types.h"

// LOCALE_USER_DEFAULT until the thread sets another.
ZPLATFORM_EXTERN_C ZPLATFORM_API LCID WINAPI GetThreadLocale();
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI SetThreadLocale(LCID Locale);
