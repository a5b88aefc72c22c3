#pragma once

// The arithmetic behind FILETIME and SYSTEMTIME, shared by the time calls.

#include <cstdint>
#include <optional>

#include "platform/win_types.h"

namespace zplatform {

// 100-ns units since 1601-01-01 00:00 UTC.
constexpr std::int64_t kTicksPerMillisecond = 10'000;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 864'000'000'000;
// 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDifferenceSeconds = 11'644'473'600;

// The fields of a count that is not negative, day of week included.
SYSTEMTIME SystemTimeFromTicks(std::int64_t ticks);

// The count of valid fields (years 1601 to 30827), or none; the day of week
// is not looked at.
std::optional<std::int64_t> TicksFromSystemTime(const SYSTEMTIME& time);

// Days since 1601-01-01 of a civil date (proleptic Gregorian), which need not
// be valid for FILETIME.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);

unsigned DaysInMonth(std::int64_t year, unsigned month);

}  // namespace zplatform
