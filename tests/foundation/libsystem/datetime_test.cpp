/*
 * Tests DateTime, which pairs a millisecond count since 1970 with an offset in minutes. ISO 8601
 * text prints that count as local time with the offset as a suffix. RFC 1123 text subtracts the
 * offset and prints GMT with whole seconds. The tests also cover the split into days and
 * milliseconds, the refusal of out-of-range counts, and the rounding behind now().
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/libsystem/datetime.h"
#include "foundation/libsystem/libsystem_exception.h"

namespace {

using libsystem::DateTime;
using Format = DateTime::Format;

// Milliseconds in one day.
constexpr std::int64_t kDay = 86'400'000;
// 2024-05-17 00:00 as days since 1970.
constexpr std::int64_t k20240517 = 19'860;

TEST(SystemDateTime, Texts) {
  struct Case {
    std::int64_t milliseconds;
    std::int32_t offset;
    Format format;
    const char* text;
  };
  // morning is 08:30:15 on that day. late_morning is three hours later, so with offset 180 it
  // prints 11:30 local, which is 08:30 GMT.
  const std::int64_t morning = k20240517 * kDay + ((8 * 60 + 30) * 60 + 15) * 1000;
  const std::int64_t late_morning = k20240517 * kDay + ((11 * 60 + 30) * 60 + 15) * 1000;
  for (const auto& c : std::vector<Case>{
           {0, 0, Format::iso8601, "1970-01-01T00:00:00.000Z"},
           {morning + 42, 0, Format::iso8601, "2024-05-17T08:30:15.042Z"},
           {late_morning + 42, 180, Format::iso8601, "2024-05-17T11:30:15.042+03:00"},
           {late_morning + 42, -90, Format::iso8601, "2024-05-17T11:30:15.042-01:30"},
           {morning + 999, 0, Format::rfc1123, "Fri, 17 May 2024 08:30:15 GMT"},
           {morning, 0, Format::rfc1123_underscored, "Fri, 17_May_2024 08:30:15 GMT"},
           {late_morning + 500, 180, Format::rfc1123, "Fri, 17 May 2024 08:30:15 GMT"},
           {morning, 0, static_cast<Format>(7), "Fri, 17 May 2024 08:30:15 GMT"},
           // The UTC instant before 1970: whole seconds cut towards zero.
           {500, 60, Format::rfc1123, "Wed, 31 Dec 1969 23:00:01 GMT"},
       }) {
    // rfc1123 drops the milliseconds, so 999 still shows :15. An unknown format value such as 7
    // prints like rfc1123. For the pre-1970 row, 500 ms minus 60 minutes is -3599.5 s, which cuts
    // to -3599 s, or 23:00:01.
    EXPECT_EQ(DateTime(c.milliseconds, c.offset).to_string(c.format), c.text);
  }
}

TEST(SystemDateTime, SplitsDateAndTimeAndRefusesDatesBefore1970) {
  // date() is whole days and time() is the milliseconds within the day; 86,399,999 is the last
  // millisecond of day 0.
  const DateTime last(86'399'999, 0);
  EXPECT_EQ(last.date(), 0);
  EXPECT_EQ(last.time(), 86'399'999);
  const DateTime next(86'400'000, 30);
  EXPECT_EQ(next.date(), 1);
  EXPECT_EQ(next.time(), 0);
  EXPECT_EQ(next.offset(), 30);

  // Negative counts and INT64_MAX alike are refused with code 303.
  for (const std::int64_t bad : {std::int64_t{-1}, -kDay, INT64_MIN, INT64_MAX}) {
    try {
      DateTime(bad, 0);
      ADD_FAILURE() << bad;
    } catch (const libsystem::LibsystemException& error) {
      EXPECT_EQ(error.code, 303);
      EXPECT_STREQ(error.what(), "LIBSYSTEM[0x0000012F] Invalid date");
    }
  }
}

TEST(SystemDateTime, NowRoundsToTheNearestEvenMillisecond) {
  using libsystem::details::nearest_millisecond;
  const std::int64_t noon = 12 * 3600 * 1000;  // in milliseconds
  // nearest_millisecond takes units of a ten-thousandth of a millisecond and rounds exact halves
  // to the even millisecond. .0005 goes down to 0, .0015 and .0025 both give 2, and anything past
  // a half rounds up.
  EXPECT_EQ(nearest_millisecond(noon * 10'000 + 5'000), noon);      // .0005
  EXPECT_EQ(nearest_millisecond(noon * 10'000 + 15'000), noon + 2);  // .0015
  EXPECT_EQ(nearest_millisecond(noon * 10'000 + 25'000), noon + 2);  // .0025
  EXPECT_EQ(nearest_millisecond(noon * 10'000 + 25'001), noon + 3);

  // now() carries offset 0, so its ISO text ends in 'Z'. Day 19,000 falls in 2022, so the date
  // check only rules out a clock near 1970.
  const DateTime now = DateTime::now();
  EXPECT_EQ(now.offset(), 0);
  EXPECT_GT(now.date(), 19'000);
  EXPECT_EQ(now.to_string(Format::iso8601).back(), 'Z');
}

}  // namespace
