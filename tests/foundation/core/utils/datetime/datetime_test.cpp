#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/core/utils/datetime.h"
#include "foundation/core/utils/exception/win32_exception.h"
#include "support/environment.h"
#include "support/fresh_process.h"

namespace {

using core::utils::DateTime;

constexpr std::uint64_t kFileTimeEpochTicks = 504911232000000000ull;

SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0, WORD ms = 0,
                WORD day_of_week = 0) {
  return SYSTEMTIME{year, month, day_of_week, day, hour, minute, second, ms};
}

std::string Fields(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u w%u", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, t.wMilliseconds, t.wDayOfWeek);
  return text;
}

// The error constant's id that a conversion raised, 0 when none.
template <typename Call>
int RaisedId(Call call) {
  try {
    call();
  } catch (const core::utils::exception::Win32Exception& error) {
    return error.GetId();
  }
  return 0;
}

// One instant in every form the record converts between.
struct Row {
  std::uint64_t ticks;
  SYSTEMTIME fields;  // with the day of week the system computes
  double com_date;    // whole seconds: the milliseconds are not carried
  const char* date_text;
  const char* date_time_text;
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {621355968000000000ull, Time(1970, 1, 1, 0, 0, 0, 0, 4), 25569.0, "01.01.1970", "01.01.1970 00:00:00"},
      {630822815999990000ull, Time(1999, 12, 31, 23, 59, 59, 999, 5), 36525.99998842592, "31.12.1999",
       "31.12.1999 23:59:59"},
      {638448048000000000ull, Time(2024, 2, 29, 12, 0, 0, 0, 4), 45351.5, "29.02.2024", "29.02.2024 12:00:00"},
      {638452444291230000ull, Time(2024, 3, 5, 14, 7, 9, 123, 2), 45356.58829861111, "05.03.2024",
       "05.03.2024 14:07:09"},
      {642830804480000000ull, Time(2038, 1, 19, 3, 14, 8, 0, 2), 50424.13481481482, "19.01.2038",
       "19.01.2038 03:14:08"},
  };
  return rows;
}

TEST(DateTime, ConvertsBetweenTicksFileTimeSystemTimeComDateAndText) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.date_time_text);
    const DateTime from_ticks(static_cast<std::int64_t>(row.ticks), DateTime::kUtc);
    EXPECT_EQ(Fields(from_ticks.value), Fields(row.fields));
    EXPECT_EQ(from_ticks.kind, DateTime::kUtc);
    EXPECT_FALSE(from_ticks.IsEmpty());
    EXPECT_EQ(from_ticks.ToTicks(), row.ticks);

    const std::uint64_t file_time = row.ticks - kFileTimeEpochTicks;
    EXPECT_EQ(core::utils::ToFileTime(row.fields), file_time);
    const DateTime from_file(FILETIME{static_cast<DWORD>(file_time), static_cast<DWORD>(file_time >> 32)}, 0);
    EXPECT_EQ(Fields(from_file.value), Fields(row.fields));

    EXPECT_DOUBLE_EQ(from_ticks.ToVariantTime(), row.com_date);
    const DateTime from_date(row.com_date, DateTime::kLocal);
    SYSTEMTIME whole_seconds = row.fields;
    whole_seconds.wMilliseconds = 0;
    EXPECT_EQ(Fields(from_date.value), Fields(whole_seconds));
    EXPECT_EQ(from_date.kind, DateTime::kLocal);

    EXPECT_EQ(from_ticks.ToString(), row.date_text);
    EXPECT_EQ(from_ticks.ToDateTimeString(), row.date_time_text);
    const DateTime from_text(std::string(row.date_text), 0);
    EXPECT_EQ(from_text.ToString(), row.date_text);
    EXPECT_EQ(from_text.ToDateTimeString().substr(11), "00:00:00");
  }
}

TEST(DateTime, EmptyValuesHaveFixedForms) {
  const DateTime empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(Fields(empty.value), Fields(Time(1, 1, 1, 0, 0, 0, 0, 1)));
  EXPECT_EQ(empty.kind, 0);
  EXPECT_EQ(empty.ToString(), "01.01.0001");
  EXPECT_EQ(empty.ToDateTimeString(), "01.01.0001 00:00:00");
  EXPECT_EQ(empty.ToVariantTime(), -693593.0);
  EXPECT_EQ(empty.ToTicks(), kFileTimeEpochTicks);

  // Ticks of the empty form read back as 1601-01-01, again empty.
  const DateTime back(static_cast<std::int64_t>(kFileTimeEpochTicks), 1);
  EXPECT_EQ(Fields(back.value), Fields(Time(1601, 1, 1, 0, 0, 0, 0, 1)));
  EXPECT_TRUE(back.IsEmpty());

  for (const std::int64_t ticks : {std::int64_t{0}, std::int64_t{-5}, INT64_MIN}) {
    const DateTime none(ticks, 1);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.value.wYear, 1);
    EXPECT_EQ(none.kind, 1);
  }
  EXPECT_EQ(DateTime(-693593.0, 2).value.wYear, 1);
  EXPECT_EQ(DateTime(std::string(), 2).value.wYear, 1);

  // Any date before 1970 is empty for the conversions, whatever it holds.
  const DateTime old(Time(1969, 12, 31, 23, 59, 59), 1);
  EXPECT_TRUE(old.IsEmpty());
  EXPECT_EQ(old.ToVariantTime(), -693593.0);
  EXPECT_EQ(old.ToTicks(), kFileTimeEpochTicks);
}

TEST(DateTime, ReadsDayFirstAndYearFirstTexts) {
  struct Case {
    const char* text;
    WORD year, month, day;
  };
  for (const auto& c : std::vector<Case>{
           {"05.03.2024", 2024, 3, 5},
           {"31.12.2024", 2024, 12, 31},
           {"31.02.2024", 2024, 2, 31},  // nothing is validated
           {"2024-03-05", 2024, 3, 5},
           {"2024-03-05T10:20:30+03:00", 2024, 3, 5},
           {"32.01.2024", 32, 0, 24},  // 32 or more is read as a year, at positions 5 and 8
           {" 7.08.2021", 2021, 8, 7},
           {"1.2", 0, 0, 1},  // short texts read nothing past their end
           {"2024", 2024, 0, 0},
       }) {
    const DateTime date(std::string(c.text), 0);
    EXPECT_EQ(date.value.wYear, c.year) << c.text;
    EXPECT_EQ(date.value.wMonth, c.month) << c.text;
    EXPECT_EQ(date.value.wDay, c.day) << c.text;
    EXPECT_EQ(date.value.wHour, 0);
    EXPECT_EQ(date.value.wDayOfWeek, 1);
  }
}

TEST(DateTime, ConversionsTheSystemRefusesRaiseTheirConstants) {
  // Ticks before 1601 make a negative FILETIME.
  EXPECT_EQ(RaisedId([] { DateTime(std::int64_t{1}, 1); }), 14);
  EXPECT_EQ(RaisedId([] { DateTime(std::int64_t{504911231999999999}, 1); }), 14);
  // A COM date outside the system's range.
  EXPECT_EQ(RaisedId([] { DateTime(1e10, 2); }), 1011);
  // An impossible field taken from a text fails where the system first sees it.
  const DateTime impossible(std::string("31.02.2024"), 0);
  EXPECT_EQ(RaisedId([&] { impossible.ToTicks(); }), 13);
  EXPECT_EQ(RaisedId([&] { impossible.ToVariantTime(); }), 1012);
  EXPECT_EQ(RaisedId([&] { impossible.Compare(DateTime()); }), 13);
  // The empty default value is caught by AddDays but not by Compare.
  DateTime empty;
  EXPECT_EQ(RaisedId([&] { empty.AddDays(1); }), 0);
  EXPECT_EQ(RaisedId([&] { empty.Compare(empty); }), 13);
  // A failed AddDays changes nothing.
  DateTime early(Time(1970, 1, 1, 0, 0, 0, 0, 4), 1);
  EXPECT_EQ(RaisedId([&] { early.AddDays(-200000); }), 14);
  EXPECT_EQ(Fields(early.value), Fields(Time(1970, 1, 1, 0, 0, 0, 0, 4)));
}

TEST(DateTime, ComparesByInstantAndMovesByDays) {
  const DateTime utc(Time(2024, 3, 5, 14, 7, 9, 123), DateTime::kUtc);
  const DateTime local(Time(2024, 3, 5, 14, 7, 9, 123), DateTime::kLocal);
  const DateTime later(Time(2024, 3, 5, 14, 7, 9, 124), DateTime::kUtc);
  EXPECT_EQ(utc.Compare(local), 0);  // the kind is not looked at
  EXPECT_EQ(utc.Compare(later), -1);
  EXPECT_EQ(later.Compare(utc), 1);
  EXPECT_TRUE(utc < later);
  EXPECT_TRUE(utc <= local);
  EXPECT_TRUE(later >= utc);
  EXPECT_FALSE(later < utc);

  DateTime first_of_march(Time(2024, 3, 1, 10), DateTime::kLocal);
  first_of_march.AddDays(-1);
  EXPECT_EQ(Fields(first_of_march.value), Fields(Time(2024, 2, 29, 10, 0, 0, 0, 4)));
  EXPECT_EQ(first_of_march.kind, DateTime::kLocal);
  first_of_march.AddDays(366);
  EXPECT_EQ(Fields(first_of_march.value), Fields(Time(2025, 3, 1, 10, 0, 0, 0, 6)));

  const DateTime moment(Time(2024, 3, 5, 14, 7, 9, 123, 2), DateTime::kUtc);
  EXPECT_EQ(Fields(moment.StartOfDay().value), Fields(Time(2024, 3, 5, 0, 0, 0, 0, 2)));
  EXPECT_EQ(Fields(moment.EndOfDay().value), Fields(Time(2024, 3, 5, 23, 59, 59, 999, 2)));
  EXPECT_EQ(moment.EndOfDay().kind, DateTime::kUtc);
  EXPECT_EQ(Fields(DateTime().EndOfDay().value), Fields(Time(1, 1, 1, 23, 59, 59, 999, 1)));
}

// The process reads its zone once, at the first conversion that needs it, and
// never again: each test runs in a fresh process, where the zone is still
// unread and is read under the TZ that the test sets. The parent's TZ is
// given back.
class DateTimeZone : public ::testing::Test {
 protected:
  ztest::TimeZoneFor zone{"Europe/Berlin"};
};

TEST_F(DateTimeZone, ConvertsBetweenUtcAndLocalTime) {
  if (ztest::RanInFreshProcess()) return;
  const DateTime summer(Time(2024, 7, 1, 10, 30), DateTime::kUtc);
  const DateTime local = summer.ToLocalTime();
  EXPECT_EQ(local.kind, DateTime::kLocal);
  EXPECT_EQ(Fields(local.value), Fields(Time(2024, 7, 1, 12, 30, 0, 0, 1)));
  const DateTime back = local.ToUniversalTime();
  EXPECT_EQ(back.kind, DateTime::kUtc);
  EXPECT_EQ(Fields(back.value), Fields(Time(2024, 7, 1, 10, 30, 0, 0, 1)));

  // Unspecified counts as UTC one way and as local time the other.
  const DateTime winter(Time(2024, 1, 15, 10), 0);
  EXPECT_EQ(winter.ToLocalTime().value.wHour, 11);
  EXPECT_EQ(winter.ToUniversalTime().value.wHour, 9);

  // A value already of the asked kind keeps its fields, day of week included.
  const DateTime kept(Time(2024, 1, 15, 10, 0, 0, 0, 6), DateTime::kLocal);
  EXPECT_EQ(Fields(kept.ToLocalTime().value), Fields(kept.value));
  const DateTime kept_utc(Time(2024, 1, 15, 10, 0, 0, 0, 6), DateTime::kUtc);
  EXPECT_EQ(Fields(kept_utc.ToUniversalTime().value), Fields(kept_utc.value));

  // Empty values give the empty value of the new kind.
  const DateTime empty_local = DateTime(DateTime::kUtc).ToLocalTime();
  EXPECT_EQ(empty_local.kind, DateTime::kLocal);
  EXPECT_EQ(Fields(empty_local.value), Fields(Time(1, 1, 1, 0, 0, 0, 0, 1)));
  EXPECT_EQ(DateTime(Time(1969, 7, 1, 12), DateTime::kLocal).ToUniversalTime().value.wYear, 1);
}

// The zone is read once: a later change of TZ is not seen.
TEST_F(DateTimeZone, ZoneIsReadOnce) {
  if (ztest::RanInFreshProcess()) return;
  const DateTime summer(Time(2024, 7, 1, 10), DateTime::kUtc);
  EXPECT_EQ(summer.ToLocalTime().value.wHour, 12);
  zone.Use("Asia/Tokyo");
  EXPECT_EQ(summer.ToLocalTime().value.wHour, 12);
}

// A zone that cannot be read fails the conversion and is tried again next time.
TEST_F(DateTimeZone, UnreadableZoneIsTriedAgain) {
  if (ztest::RanInFreshProcess()) return;
  zone.Use("Nowhere/Atlantis");
  const DateTime summer(Time(2024, 7, 1, 10), DateTime::kUtc);
  EXPECT_EQ(RaisedId([&] { summer.ToLocalTime(); }), 15);
  // An empty value needs no zone.
  EXPECT_EQ(RaisedId([&] { DateTime(DateTime::kUtc).ToLocalTime(); }), 0);
  zone.Use("Asia/Tokyo");
  EXPECT_EQ(summer.ToLocalTime().value.wHour, 19);
}

}  // namespace
