#include <date/tz.h>

#include <chrono>
#include <string>
#include <vector>

#include "calendar.h"
#include "environment.h"
#include "platform/sysinfo.h"
#include "platform/win_error.h"
#include "utf16.h"

namespace zplatform {

namespace {

using Seconds = std::chrono::seconds;
using SysSeconds = date::sys_time<Seconds>;

// The zone of TZ (":Name", "Name" or a path into the zone directory; an empty
// TZ is UTC), else the machine's zone; null when the database lacks it.
const date::time_zone* CurrentZone() {
  try {
    const auto tz = EnvironmentVariable(u"TZ");
    if (!tz) return date::current_zone();
    std::string name = ToUtf8(*tz);
    if (!name.empty() && name.front() == ':') name.erase(0, 1);
    if (name.empty()) name = "UTC";
    if (const auto at = name.find("zoneinfo/"); name.front() == '/' && at != std::string::npos)
      name.erase(0, at + 9);
    return date::locate_zone(name);
  } catch (const std::exception&) {
    return nullptr;
  }
}

void CopyName(const std::string& abbreviation, WCHAR (&name)[32]) {
  const std::u16string wide = ToUtf16(abbreviation);
  const std::size_t length = std::min<std::size_t>(wide.size(), 31);
  wide.copy(name, length);
  name[length] = u'\0';
}

// A local time of a change as a rule of the record: the n-th (5: last)
// weekday of the month at a time of day, in every year.
SYSTEMTIME RuleOf(date::local_seconds local) {
  const auto day = date::floor<date::days>(local);
  const date::year_month_day ymd(day);
  const date::hh_mm_ss<Seconds> clock(local - day);
  const unsigned dom = static_cast<unsigned>(ymd.day());
  const unsigned last = static_cast<unsigned>((ymd.year() / ymd.month() / date::last).day());
  SYSTEMTIME rule{};
  rule.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
  rule.wDayOfWeek = static_cast<WORD>(date::weekday(day).c_encoding());
  rule.wDay = static_cast<WORD>(dom + 7 > last ? 5 : (dom - 1) / 7 + 1);
  rule.wHour = static_cast<WORD>(clock.hours().count());
  rule.wMinute = static_cast<WORD>(clock.minutes().count());
  rule.wSecond = static_cast<WORD>(clock.seconds().count());
  return rule;
}

// Milliseconds since 1601-01-01 of the local time at which a rule changes the
// clock in the given year.
std::int64_t ChangeOf(const SYSTEMTIME& rule, std::int64_t year) {
  std::int64_t days;
  if (rule.wYear != 0) {
    days = DaysFromCivil(year, rule.wMonth, std::min<unsigned>(rule.wDay, DaysInMonth(year, rule.wMonth)));
  } else {
    const std::int64_t first = DaysFromCivil(year, rule.wMonth, 1);
    const auto first_weekday = static_cast<unsigned>((first + 1) % 7);  // 1601-01-01 was a Monday
    std::int64_t day = 1 + (rule.wDayOfWeek + 7 - first_weekday) % 7 + 7 * (std::max<WORD>(rule.wDay, 1) - 1);
    while (day > DaysInMonth(year, rule.wMonth)) day -= 7;
    days = first + day - 1;
  }
  return days * 86'400'000 +
         ((static_cast<std::int64_t>(rule.wHour) * 60 + rule.wMinute) * 60 + rule.wSecond) * 1000 +
         rule.wMilliseconds;
}

bool HasDaylight(const TIME_ZONE_INFORMATION& zone) {
  return zone.DaylightDate.wMonth != 0 && zone.StandardDate.wMonth != 0;
}

std::int64_t YearOf(std::int64_t milliseconds) {
  return SystemTimeFromTicks(milliseconds * 10'000).wYear;
}

constexpr std::int64_t kMinute = 60'000;

// Whether daylight time is in force at a UTC time (milliseconds since 1601).
bool DaylightAtUtc(const TIME_ZONE_INFORMATION& zone, std::int64_t utc) {
  if (!HasDaylight(zone)) return false;
  const std::int64_t standard_bias = zone.Bias + zone.StandardBias;
  const std::int64_t year = YearOf(utc - standard_bias * kMinute);
  const std::int64_t start = ChangeOf(zone.DaylightDate, year) + standard_bias * kMinute;
  const std::int64_t end = ChangeOf(zone.StandardDate, year) + (zone.Bias + zone.DaylightBias) * kMinute;
  return start < end ? (start <= utc && utc < end) : !(end <= utc && utc < start);
}

// Whether a local clock reading counts as daylight time; the hour skipped in
// spring and the hour repeated in autumn both count as daylight time.
bool DaylightAtLocal(const TIME_ZONE_INFORMATION& zone, std::int64_t local) {
  if (!HasDaylight(zone)) return false;
  const std::int64_t year = YearOf(local);
  const std::int64_t start = ChangeOf(zone.DaylightDate, year);
  const std::int64_t end = ChangeOf(zone.StandardDate, year);
  return start < end ? (start <= local && local < end) : !(end <= local && local < start);
}

bool ReadRecord(const TIME_ZONE_INFORMATION* given, TIME_ZONE_INFORMATION& zone) {
  if (given != nullptr) {
    zone = *given;
    return true;
  }
  return GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID;
}

BOOL Shift(const SYSTEMTIME* from, LPSYSTEMTIME to, std::int64_t offset_milliseconds) {
  const auto ticks = TicksFromSystemTime(*from);
  const std::int64_t shifted = *ticks + offset_milliseconds * kTicksPerMillisecond;
  if (shifted < 0 || !TicksFromSystemTime(SystemTimeFromTicks(shifted))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *to = SystemTimeFromTicks(shifted);
  return TRUE;
}

}  // namespace

}  // namespace zplatform

using namespace zplatform;

ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation) {
  if (lpTimeZoneInformation == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  const date::time_zone* zone = CurrentZone();
  if (zone == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return TIME_ZONE_ID_INVALID;
  }
  TIME_ZONE_INFORMATION record{};
  const auto now = date::floor<Seconds>(std::chrono::system_clock::now());
  const date::sys_info current = zone->get_info(now);

  // The periods of this year: the changes between standard and daylight time.
  const auto year = date::year_month_day(date::floor<date::days>(now + current.offset)).year();
  const SysSeconds year_start = date::sys_days(year / 1 / 1);
  const SysSeconds year_end = date::sys_days((year + date::years(1)) / 1 / 1);
  std::vector<date::sys_info> periods;
  for (SysSeconds t = year_start; t < year_end;) {
    periods.push_back(zone->get_info(t));
    if (periods.back().end <= t) break;
    t = periods.back().end;
  }
  // A zone with daylight time enters it and leaves it within the year (in
  // either order: south of the equator it leaves first).
  const date::sys_info* standard = nullptr;
  const date::sys_info* into = nullptr;
  const date::sys_info* out = nullptr;
  for (const auto& period : periods) {
    const bool daylight = period.save != std::chrono::minutes(0);
    if (!daylight && standard == nullptr) standard = &period;
    if (daylight && into == nullptr && period.begin >= year_start && period.begin < year_end) into = &period;
    if (daylight && out == nullptr && period.end >= year_start && period.end < year_end) out = &period;
  }
  const bool changes = standard != nullptr && into != nullptr && out != nullptr;
  if (!changes) {
    // No daylight time this year: the offset in force now, all year round.
    record.Bias = static_cast<LONG>(-std::chrono::duration_cast<std::chrono::minutes>(current.offset).count());
    CopyName(current.abbrev, record.StandardName);
    CopyName(current.abbrev, record.DaylightName);
    *lpTimeZoneInformation = record;
    return TIME_ZONE_ID_UNKNOWN;
  }
  // The database tells a daylight period by a flag only: its size is the
  // difference of the offsets.
  const Seconds standard_offset = standard->offset;
  const Seconds daylight_delta = into->offset - standard->offset;
  record.Bias = static_cast<LONG>(-std::chrono::duration_cast<std::chrono::minutes>(standard_offset).count());
  record.StandardBias = 0;
  record.DaylightBias = static_cast<LONG>(-std::chrono::duration_cast<std::chrono::minutes>(daylight_delta).count());
  CopyName(standard->abbrev, record.StandardName);
  CopyName(into->abbrev, record.DaylightName);
  // The change to daylight time is read on the standard clock, the change
  // back on the daylight clock.
  record.DaylightDate = RuleOf(date::local_seconds((into->begin + standard_offset).time_since_epoch()));
  record.StandardDate = RuleOf(date::local_seconds((out->end + standard_offset + daylight_delta).time_since_epoch()));
  *lpTimeZoneInformation = record;
  return current.save != std::chrono::minutes(0) ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI SystemTimeToTzSpecificLocalTime(
    const TIME_ZONE_INFORMATION* lpTimeZoneInformation, const SYSTEMTIME* lpUniversalTime, LPSYSTEMTIME lpLocalTime) {
  if (lpUniversalTime == nullptr || lpLocalTime == nullptr || !TicksFromSystemTime(*lpUniversalTime)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TIME_ZONE_INFORMATION zone{};
  if (!ReadRecord(lpTimeZoneInformation, zone)) return FALSE;
  const std::int64_t utc = *TicksFromSystemTime(*lpUniversalTime) / kTicksPerMillisecond;
  const std::int64_t bias = zone.Bias + (DaylightAtUtc(zone, utc) ? zone.DaylightBias : zone.StandardBias);
  return Shift(lpUniversalTime, lpLocalTime, -bias * kMinute);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI TzSpecificLocalTimeToSystemTime(
    const TIME_ZONE_INFORMATION* lpTimeZoneInformation, const SYSTEMTIME* lpLocalTime, LPSYSTEMTIME lpUniversalTime) {
  if (lpLocalTime == nullptr || lpUniversalTime == nullptr || !TicksFromSystemTime(*lpLocalTime)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TIME_ZONE_INFORMATION zone{};
  if (!ReadRecord(lpTimeZoneInformation, zone)) return FALSE;
  const std::int64_t local = *TicksFromSystemTime(*lpLocalTime) / kTicksPerMillisecond;
  const std::int64_t bias = zone.Bias + (DaylightAtLocal(zone, local) ? zone.DaylightBias : zone.StandardBias);
  return Shift(lpLocalTime, lpUniversalTime, bias * kMinute);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  std::int64_t offset_seconds = 0;
  if (const date::time_zone* zone = CurrentZone()) {
    const SysSeconds instant(Seconds(ticks / kTicksPerSecond - kEpochDifferenceSeconds));
    offset_seconds = zone->get_info(instant).offset.count();
  }
  *lpSystemTime = SystemTimeFromTicks(ticks + offset_seconds * kTicksPerSecond);
}
