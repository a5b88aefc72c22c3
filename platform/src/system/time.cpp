/*
 * Converts between FILETIME tick counts and SYSTEMTIME fields using whole-day arithmetic over
 * 400-year eras. GetSystemTime chains the realtime clock through GetSystemTimeAsFileTime and
 * FileTimeToSystemTime. SystemTimeToFileTime validates the fields through TicksFromSystemTime.
 * Both directions split ticks into a day count and a time of day.
 */
#include <time.h>

#include "calendar.h"
#include "platform/sysinfo.h"
#include "platform/win_error.h"

namespace zplatform {

namespace {

bool IsLeap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Rounds toward negative infinity: FloorDiv(-1, 400) is -1, where plain division gives 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

unsigned DaysInMonth(std::int64_t year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 0000-03-01 by eras of 400 years, moved to the FILETIME epoch.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Counting years from March puts the leap day at the end of the year, so the month offsets
  // before it never depend on leap years.
  year -= month <= 2;
  const std::int64_t era = FloorDiv(year, 400);
  const std::int64_t year_of_era = year - era * 400;
  // Days before the month, counted from March: m = 0 gives 0, m = 1 (April) gives 31, and m = 11
  // (February) gives 337.
  const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 719468 moves the era count so that zero is the Unix epoch, and 134774 is
  // kEpochDifferenceSeconds / 86400. Check: year 1601, month 1, day 1 becomes year 1600, era 4,
  // day_of_year 306, and 4 * 146097 + 306 - 719468 + 134774 = 0.
  const std::int64_t from_1970 = era * 146097 + day_of_era - 719468;
  return from_1970 + 134774;
}

SYSTEMTIME SystemTimeFromTicks(std::int64_t ticks) {
  // ticks must not be negative; this plain division and remainder assume it.
  const std::int64_t days = ticks / kTicksPerDay;
  std::int64_t rest = ticks % kTicksPerDay;
  // Civil date of the day count, the inverse of DaysFromCivil.
  const std::int64_t z = days - 134774 + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t day_of_era = z - era * 146097;
  // The three corrections remove the leap days counted so far, so dividing by 365 yields the year
  // within the era.
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<unsigned>(day_of_year - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  // Example: one day plus 2.5 hours of ticks gives days 1, day_of_era 307, mp 10, day 2, month 1,
  // year 1601, and below that hour 2, minute 30.
  const std::int64_t year = year_of_era + era * 400 + (month <= 2);

  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  time.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
  rest %= 3600 * kTicksPerSecond;
  time.wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond));
  rest %= 60 * kTicksPerSecond;
  time.wSecond = static_cast<WORD>(rest / kTicksPerSecond);
  rest %= kTicksPerSecond;
  time.wMilliseconds = static_cast<WORD>(rest / kTicksPerMillisecond);
  return time;
}

std::optional<std::int64_t> TicksFromSystemTime(const SYSTEMTIME& time) {
  // The day of week is not checked; wDay is bounded by the month's real length, so February 29
  // passes only in leap years.
  if (time.wYear < 1601 || time.wYear > 30827 || time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 ||
      time.wDay > DaysInMonth(time.wYear, time.wMonth) || time.wHour > 23 || time.wMinute > 59 ||
      time.wSecond > 59 || time.wMilliseconds > 999)
    return std::nullopt;
  const std::int64_t days = DaysFromCivil(time.wYear, time.wMonth, time.wDay);
  const std::int64_t milliseconds =
      ((static_cast<std::int64_t>(time.wHour) * 60 + time.wMinute) * 60 + time.wSecond) * 1000 + time.wMilliseconds;
  return days * kTicksPerDay + milliseconds * kTicksPerMillisecond;
}

}  // namespace zplatform

using namespace zplatform;

ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // tv_sec 0 yields 116444736000000000 ticks, the offset between the two epochs.
  const auto ticks = static_cast<std::uint64_t>((now.tv_sec + kEpochDifferenceSeconds) * kTicksPerSecond + now.tv_nsec / 100);
  lpSystemTimeAsFileTime->dwLowDateTime = static_cast<DWORD>(ticks);
  lpSystemTimeAsFileTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  FileTimeToSystemTime(&now, lpSystemTime);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime,
                                                                 LPSYSTEMTIME lpSystemTime) {
  if (lpFileTime == nullptr || lpSystemTime == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::uint64_t ticks = (static_cast<std::uint64_t>(lpFileTime->dwHighDateTime) << 32) | lpFileTime->dwLowDateTime;
  // Counts with the top bit set do not fit the signed arithmetic of SystemTimeFromTicks.
  if (ticks > 0x7FFFFFFFFFFFFFFFull) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpSystemTime = SystemTimeFromTicks(static_cast<std::int64_t>(ticks));
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime,
                                                                 LPFILETIME lpFileTime) {
  const auto ticks = lpSystemTime != nullptr ? TicksFromSystemTime(*lpSystemTime) : std::nullopt;
  if (!ticks || lpFileTime == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpFileTime->dwLowDateTime = static_cast<DWORD>(*ticks);
  lpFileTime->dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(*ticks) >> 32);
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
  // There are no null checks, so both pointers must be valid; the counts compare as unsigned
  // 64-bit values.
  const auto first = (static_cast<std::uint64_t>(lpFileTime1->dwHighDateTime) << 32) | lpFileTime1->dwLowDateTime;
  const auto second = (static_cast<std::uint64_t>(lpFileTime2->dwHighDateTime) << 32) | lpFileTime2->dwLowDateTime;
  return first < second ? -1 : first > second ? 1 : 0;
}
