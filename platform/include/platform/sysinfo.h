#pragma once

// System time, FILETIME and SYSTEMTIME conversions and the time zone.
//
// The time zone is the process's TZ (a zone name of the time-zone database,
// optionally after ':'), else the machine's zone. GetTimeZoneInformation
// describes it by the rules it follows this year, as the platform's
// TIME_ZONE_INFORMATION does, and the two conversions that take such a record
// apply those rules to every year.

#include "platform/win_types.h"

typedef struct _TIME_ZONE_INFORMATION {
  LONG Bias;  // minutes: UTC = local time + Bias
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;  // the change to standard time, in local daylight time
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;  // the change to daylight time, in local standard time
  LONG DaylightBias;
} TIME_ZONE_INFORMATION, *PTIME_ZONE_INFORMATION, *LPTIME_ZONE_INFORMATION;

#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu

ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

// FILETIME counts 100 ns since 1601-01-01 UTC; a value above
// 0x7FFFFFFFFFFFFFFF fails with ERROR_INVALID_PARAMETER.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime,
                                                                 LPSYSTEMTIME lpSystemTime);
// Fails with ERROR_INVALID_PARAMETER for a field out of range or a year
// outside 1601..30827; the day of week is not looked at.
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime,
                                                                 LPFILETIME lpFileTime);
// -1, 0 or 1 as the first time is earlier than, equal to or later than the second.
ZPLATFORM_EXTERN_C ZPLATFORM_API LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);

// Fills the record and answers TIME_ZONE_ID_UNKNOWN (no daylight time),
// TIME_ZONE_ID_STANDARD or TIME_ZONE_ID_DAYLIGHT; TIME_ZONE_ID_INVALID when
// the zone is not in the time-zone database.
ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation);

// Conversions under a time-zone record (NULL: the current one).
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI SystemTimeToTzSpecificLocalTime(
    const TIME_ZONE_INFORMATION* lpTimeZoneInformation, const SYSTEMTIME* lpUniversalTime, LPSYSTEMTIME lpLocalTime);
ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI TzSpecificLocalTimeToSystemTime(
    const TIME_ZONE_INFORMATION* lpTimeZoneInformation, const SYSTEMTIME* lpLocalTime, LPSYSTEMTIME lpUniversalTime);
