#pragma once

#include "platform/win_types.h"

#include <winhttp.h>

// The system's header names this union of the four; these headers do not.
#ifndef SECURITY_FLAG_IGNORE_ALL_CERT_ERRORS
#define SECURITY_FLAG_IGNORE_ALL_CERT_ERRORS                                                          \
  (SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE | SECURITY_FLAG_IGNORE_CERT_CN_INVALID | \
   SECURITY_FLAG_IGNORE_CERT_DATE_INVALID)
#endif
