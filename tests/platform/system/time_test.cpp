/*
 * Checks the platform's time functions: conversion between FILETIME ticks and SYSTEMTIME fields
 * both ways, the range and field checks, and the system and local clocks. It also checks time zone
 * records and conversions for zones chosen through the TZ helper. Ticks are 100 ns units since
 * 1601-01-01 UTC, as the cases fix. The helpers split and join tick counts and fill SYSTEMTIME
 * fields.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sysinfo.h"
#include "platform/win_error.h"
#include "support/environment.h"

namespace {

FILETIME FileTime(std::uint64_t ticks) {
  // The low 32 bits go into dwLowDateTime and the rest into dwHighDateTime.
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

std::uint64_t Ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0, WORD ms = 0) {
  // Fields run year, month, day of week, day, so the day of week is left 0.
  return SYSTEMTIME{year, month, 0, day, hour, minute, second, ms};
}

void ExpectFields(const SYSTEMTIME& actual, const SYSTEMTIME& expected) {
  EXPECT_EQ(actual.wYear, expected.wYear);
  EXPECT_EQ(actual.wMonth, expected.wMonth);
  EXPECT_EQ(actual.wDay, expected.wDay);
  EXPECT_EQ(actual.wHour, expected.wHour);
  EXPECT_EQ(actual.wMinute, expected.wMinute);
  EXPECT_EQ(actual.wSecond, expected.wSecond);
  EXPECT_EQ(actual.wMilliseconds, expected.wMilliseconds);
}

TEST(FileTime, ConvertsBothWaysWithTheDayOfWeek) {
  struct Case {
    std::uint64_t ticks;
    SYSTEMTIME time;
    WORD day_of_week;
  };
  // Days of week count from Sunday as 0, so 1601-01-01 is a Monday (1). The last case is the
  // largest positive tick count.
  const std::vector<Case> cases = {
      {0, Time(1601, 1, 1), 1},
      {116444736000000000ull, Time(1970, 1, 1), 4},
      {125911584000000000ull, Time(2000, 1, 1), 6},
      {133536836967890000ull, Time(2024, 2, 29, 12, 34, 56, 789), 4},
      {0x7FFFFFFFFFFFFFFFull, Time(30828, 9, 14, 2, 48, 5, 477), 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticks);
    const FILETIME file = FileTime(c.ticks);
    SYSTEMTIME system{};
    ASSERT_TRUE(FileTimeToSystemTime(&file, &system));
    ExpectFields(system, c.time);
    EXPECT_EQ(system.wDayOfWeek, c.day_of_week);
    // SystemTimeToFileTime refuses year 30828, so the last case is checked in one direction only.
    if (c.time.wYear <= 30827) {
      FILETIME back{};
      ASSERT_TRUE(SystemTimeToFileTime(&c.time, &back));
      EXPECT_EQ(Ticks(back), c.ticks);
    }
  }
}

TEST(FileTime, RefusesWhatTheSystemRefuses) {
  // With the top bit set, the count would be negative if signed, and it is refused.
  const FILETIME negative = FileTime(0x8000000000000000ull);
  SYSTEMTIME system{};
  SetLastError(0);
  EXPECT_FALSE(FileTimeToSystemTime(&negative, &system));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // Each of these breaks one rule: before 1601, year 30828, 29 February of a non-leap year, month
  // 13, day 0, hour 24, minute 60, second 60, or 1000 ms.
  for (const SYSTEMTIME bad : {Time(1600, 12, 31), Time(30828, 1, 1), Time(2023, 2, 29), Time(2024, 13, 1),
                               Time(2024, 1, 0), Time(2024, 1, 1, 24), Time(2024, 1, 1, 0, 60),
                               Time(2024, 1, 1, 0, 0, 60), Time(2024, 1, 1, 0, 0, 0, 1000)}) {
    FILETIME file{};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &file)) << bad.wYear << "-" << bad.wMonth << "-" << bad.wDay;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // The day of week is not looked at.
  SYSTEMTIME any_weekday = Time(2024, 1, 1);
  any_weekday.wDayOfWeek = 6;
  FILETIME file{};
  EXPECT_TRUE(SystemTimeToFileTime(&any_weekday, &file));
}

TEST(FileTime, CompareIsUnsigned) {
  const FILETIME low = FileTime(1), high = FileTime(0x8000000000000000ull);
  // 0x8000000000000000 compares above 1, though it would be negative if signed.
  EXPECT_EQ(CompareFileTime(&low, &high), -1);
  EXPECT_EQ(CompareFileTime(&high, &low), 1);
  EXPECT_EQ(CompareFileTime(&low, &low), 0);
}

// Milliseconds since 1601, the count a SYSTEMTIME holds.
std::int64_t Milliseconds(const SYSTEMTIME& time) {
  FILETIME file{};
  EXPECT_TRUE(SystemTimeToFileTime(&time, &file));
  // 10000 ticks of 100 ns make one millisecond.
  return static_cast<std::int64_t>(Ticks(file) / 10000);
}

std::int64_t ClockMilliseconds() {
  const auto since_1970 =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  // 11644473600000 is the number of milliseconds from 1601 to 1970: the 1970 case's ticks divided
  // by 10000.
  return since_1970.count() + 11644473600000;
}

// Each reading is checked against readings taken just before and after it,
// so that however long the thread waits in between, the bounds hold.
TEST(SystemTime, FollowsTheClock) {
  const std::int64_t before = ClockMilliseconds();
  SYSTEMTIME now{};
  GetSystemTime(&now);
  const std::int64_t after = ClockMilliseconds();
  EXPECT_LE(before, Milliseconds(now));
  EXPECT_LE(Milliseconds(now), after);

  const ztest::TimeZoneFor zone("Asia/Tokyo");  // +09:00, no daylight time
  constexpr std::int64_t kNineHours = 9 * 3600 * 1000;
  SYSTEMTIME first{}, local{}, last{};
  GetSystemTime(&first);
  GetLocalTime(&local);
  GetSystemTime(&last);
  // The UTC readings before and after the local one, each shifted by nine hours, bracket it.
  EXPECT_LE(Milliseconds(first) + kNineHours, Milliseconds(local));
  EXPECT_LE(Milliseconds(local), Milliseconds(last) + kNineHours);
}

class TimeZone : public ::testing::Test {
 protected:
  // Each test picks its zone here; the choice goes to the held TimeZoneFor.
  void Use(const char* zone) { zone_.Use(zone); }

  // With a null record, both converters use the zone set by Use.
  static SYSTEMTIME ToLocal(const SYSTEMTIME& utc) {
    SYSTEMTIME local{};
    EXPECT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    return local;
  }
  static SYSTEMTIME ToUtc(const SYSTEMTIME& local) {
    SYSTEMTIME utc{};
    EXPECT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
    return utc;
  }

 private:
  ztest::TimeZoneFor zone_;
};

TEST_F(TimeZone, RecordDescribesThisYearsRules) {
  Use("Europe/Berlin");
  TIME_ZONE_INFORMATION zone{};
  const DWORD id = GetTimeZoneInformation(&zone);
  EXPECT_TRUE(id == TIME_ZONE_ID_STANDARD || id == TIME_ZONE_ID_DAYLIGHT);
  // Bias is in minutes with UTC = local + Bias, so +01:00 is -60, and in daylight time
  // DaylightBias brings it to -120.
  EXPECT_EQ(zone.Bias, -60);
  EXPECT_EQ(zone.StandardBias, 0);
  EXPECT_EQ(zone.DaylightBias, -60);
  EXPECT_EQ(std::u16string(zone.StandardName), u"CET");
  EXPECT_EQ(std::u16string(zone.DaylightName), u"CEST");
  // Last Sunday of March at 02:00 standard time, last Sunday of October at 03:00 daylight time.
  ExpectFields(zone.DaylightDate, SYSTEMTIME{0, 3, 0, 5, 2, 0, 0, 0});
  // In these rule dates, a wDay of 5 stands for the last such weekday of the month, and a
  // wDayOfWeek of 0 for Sunday.
  EXPECT_EQ(zone.DaylightDate.wDayOfWeek, 0);
  ExpectFields(zone.StandardDate, SYSTEMTIME{0, 10, 0, 5, 3, 0, 0, 0});

  // A leading ':' in the zone name is accepted.
  Use(":America/New_York");  // second Sunday of March, first Sunday of November
  ASSERT_NE(GetTimeZoneInformation(&zone), TIME_ZONE_ID_INVALID);
  EXPECT_EQ(zone.Bias, 300);
  ExpectFields(zone.DaylightDate, SYSTEMTIME{0, 3, 0, 2, 2, 0, 0, 0});
  ExpectFields(zone.StandardDate, SYSTEMTIME{0, 11, 0, 1, 2, 0, 0, 0});

  Use("Europe/Moscow");
  // A zone without daylight time reports TIME_ZONE_ID_UNKNOWN and leaves DaylightDate's month at
  // 0.
  EXPECT_EQ(GetTimeZoneInformation(&zone), static_cast<DWORD>(TIME_ZONE_ID_UNKNOWN));
  EXPECT_EQ(zone.Bias, -180);
  EXPECT_EQ(zone.DaylightDate.wMonth, 0);

  // An empty zone name gives UTC, bias 0.
  Use("");
  EXPECT_EQ(GetTimeZoneInformation(&zone), static_cast<DWORD>(TIME_ZONE_ID_UNKNOWN));
  EXPECT_EQ(zone.Bias, 0);

  Use("Nowhere/Atlantis");
  SetLastError(0);
  // An unknown zone fails, and conversions that use the current zone fail with it.
  EXPECT_EQ(GetTimeZoneInformation(&zone), TIME_ZONE_ID_INVALID);
  EXPECT_NE(GetLastError(), 0u);
  SYSTEMTIME out{};
  const SYSTEMTIME in = Time(2024, 1, 1);
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(nullptr, &in, &out));
}

TEST_F(TimeZone, ConvertsAcrossTheChanges) {
  Use("Europe/Berlin");
  struct Case {
    SYSTEMTIME utc;
    SYSTEMTIME local;
  };
  // The spring change is at 01:00 UTC on 31 March: a millisecond before it the offset is +01:00,
  // and at it +02:00, so local 02:00 to 02:59 never occurs. The autumn change is at 01:00 UTC on
  // 27 October: 00:59 UTC is 02:59 daylight and 01:00 UTC is 02:00 standard, so that local hour
  // occurs twice.
  for (const auto& c : std::vector<Case>{
           {Time(2024, 1, 15, 10), Time(2024, 1, 15, 11)},
           {Time(2024, 7, 1, 10, 30, 15, 250), Time(2024, 7, 1, 12, 30, 15, 250)},
           {Time(2024, 3, 31, 0, 59, 59, 999), Time(2024, 3, 31, 1, 59, 59, 999)},
           {Time(2024, 3, 31, 1), Time(2024, 3, 31, 3)},
           {Time(2024, 10, 27, 0, 59), Time(2024, 10, 27, 2, 59)},
           {Time(2024, 10, 27, 1), Time(2024, 10, 27, 2)},
           {Time(2024, 12, 31, 23, 30), Time(2025, 1, 1, 0, 30)},
       }) {
    SCOPED_TRACE(testing::Message() << c.utc.wMonth << "-" << c.utc.wDay << " " << c.utc.wHour);
    const SYSTEMTIME local = ToLocal(c.utc);
    ExpectFields(local, c.local);
    // A valid day of week is 0 to 6.
    EXPECT_NE(local.wDayOfWeek, 7);
  }
  // Local times: the repeated autumn hour and the skipped spring hour count as daylight time.
  ExpectFields(ToUtc(Time(2024, 10, 27, 2, 30)), Time(2024, 10, 27, 0, 30));
  ExpectFields(ToUtc(Time(2024, 10, 27, 3, 0)), Time(2024, 10, 27, 2, 0));
  // 01:59 on 31 March, just before the gap, is still standard time.
  ExpectFields(ToUtc(Time(2024, 3, 31, 1, 59)), Time(2024, 3, 31, 0, 59));
  ExpectFields(ToUtc(Time(2024, 7, 1, 12)), Time(2024, 7, 1, 10));
}

TEST_F(TimeZone, SouthernZoneAndTodaysRulesForEveryYear) {
  Use("Australia/Sydney");
  // July is winter in Sydney at +10:00, and January is summer at +11:00.
  ExpectFields(ToLocal(Time(2024, 7, 1, 0)), Time(2024, 7, 1, 10));
  ExpectFields(ToLocal(Time(2024, 1, 1, 0)), Time(2024, 1, 1, 11));
  ExpectFields(ToUtc(Time(2024, 1, 1, 11)), Time(2024, 1, 1, 0));

  // Moscow kept daylight time until 2011; the record of today's rules
  // applies +03:00 to every year, as the platform's record does.
  Use("Europe/Moscow");
  // Noon UTC in July 2010 becomes 15:00 local, +03:00 with no daylight time.
  ExpectFields(ToLocal(Time(2010, 7, 1, 12)), Time(2010, 7, 1, 15));

  // A given record is used as it is.
  TIME_ZONE_INFORMATION fixed{};
  fixed.Bias = 90;
  const SYSTEMTIME utc = Time(2024, 1, 1, 0, 0);
  SYSTEMTIME local{};
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&fixed, &utc, &local));
  // Bias 90 means local = UTC - 90 min, so midnight UTC becomes 22:30 of the day before.
  ExpectFields(local, Time(2023, 12, 31, 22, 30));
  // A result outside the years of FILETIME fails.
  const SYSTEMTIME first = Time(1601, 1, 1, 0, 0);
  // 1601-01-01 00:00 minus 90 minutes falls before the first FILETIME instant.
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(&fixed, &first, &local));
}

}  // namespace
