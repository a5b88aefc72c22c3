/*
 * Checks conversion between SYSTEMTIME and the double DATE form, where whole days count from day
 * zero and the fraction gives the time of day. Known pairs are converted both ways, seconds round
 * while milliseconds are dropped, and out-of-range fields or DATE values fail.
 */
#include <gtest/gtest.h>

#include "platform/oleauto.h"

namespace {

// Fills only the given fields; wDayOfWeek stays 0.
SYSTEMTIME Time(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
  SYSTEMTIME st{};
  st.wYear = y, st.wMonth = mo, st.wDay = d, st.wHour = h, st.wMinute = mi, st.wSecond = s, st.wMilliseconds = ms;
  return st;
}

}  // namespace

TEST(VariantTime, KnownDates) {
  struct Case {
    SYSTEMTIME time;
    double date;
    // Counted as SYSTEMTIME counts it, Sunday being 0, so day zero is 6.
    WORD day_of_week;
  } cases[] = {
      {Time(1899, 12, 30), 0.0, 6},
      {Time(1970, 1, 1), 25569.0, 4},
      {Time(1970, 1, 1, 12), 25569.5, 4},
      {Time(2023, 3, 15, 18), 45000.75, 3},
      {Time(1899, 12, 29, 6), -1.25, 5},  // before day zero the time still counts forward
      {Time(100, 1, 1), -657434.0, 5},
      {Time(9999, 12, 31), 2958465.0, 5},
      {Time(2000, 2, 29), 36585.0, 2},
  };
  // Each case converts both ways: hour 12 adds 12/24 = 0.5 to day 25569, hour 18 adds 0.75 to day
  // 45000, and 6 hours into day -1 gives -1.25, the fraction's size added away from zero.
  for (const Case& c : cases) {
    SYSTEMTIME in = c.time;
    double date = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&in, &date)) << c.date;
    EXPECT_DOUBLE_EQ(date, c.date);
    SYSTEMTIME out;
    ASSERT_TRUE(VariantTimeToSystemTime(c.date, &out)) << c.date;
    EXPECT_EQ(out.wYear, c.time.wYear) << c.date;
    EXPECT_EQ(out.wMonth, c.time.wMonth) << c.date;
    EXPECT_EQ(out.wDay, c.time.wDay) << c.date;
    EXPECT_EQ(out.wHour, c.time.wHour) << c.date;
    EXPECT_EQ(out.wDayOfWeek, c.day_of_week) << c.date;
  }
}

TEST(VariantTime, SecondsRoundAndMillisecondsAreIgnored) {
  // The 999 ms are dropped, not rounded in, since 30.999 s comes back as second 30.
  SYSTEMTIME st = Time(2020, 5, 17, 10, 20, 30, 999);
  double date = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&st, &date));
  SYSTEMTIME back;
  ASSERT_TRUE(VariantTimeToSystemTime(date, &back));
  EXPECT_EQ(back.wSecond, 30);
  EXPECT_EQ(back.wMilliseconds, 0);
  // Half a second before midnight rounds into the next day.
  ASSERT_TRUE(VariantTimeToSystemTime(25569.0 + (86400 - 0.4) / 86400.0, &back));
  // The fraction is 0.4 s short of a full day, so rounding to the nearest second carries the time
  // to day 2 at hour 0.
  EXPECT_EQ(back.wDay, 2);
  EXPECT_EQ(back.wHour, 0);
}

// Each bad SYSTEMTIME has one field out of range: day 30 of month 2, day 29 of month 2 in a
// non-leap year, month 13 or 0, day 0, hour 24, minute 60, or a year below 100 or above 9999.
TEST(VariantTime, RejectsWhatIsNotADate) {
  double date;
  for (SYSTEMTIME bad : {Time(2020, 2, 30), Time(2021, 2, 29), Time(2020, 13, 1), Time(2020, 0, 1), Time(2020, 1, 0),
                         Time(2020, 1, 1, 24), Time(2020, 1, 1, 0, 60), Time(99, 1, 1), Time(10000, 1, 1)})
    EXPECT_FALSE(SystemTimeToVariantTime(&bad, &date)) << bad.wYear << "-" << bad.wMonth << "-" << bad.wDay;
  SYSTEMTIME st;
  // 2958466 is one day past the last day in the table above and -657435 one day before the first;
  // NaN from 0.0 / 0.0 fails too.
  EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &st));
  EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &st));
  EXPECT_FALSE(VariantTimeToSystemTime(0.0 / 0.0, &st));
}
