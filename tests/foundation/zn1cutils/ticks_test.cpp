/*
 * Checks that ticks_to_time_point turns a tick count into a system_clock point, cut to whole
 * seconds toward zero and clamped to the clock's ends.
 */
#include <gtest/gtest.h>

#include "foundation/zn1cutils/ticks.h"

namespace {

TEST(TicksToTimePoint, WholeSecondsTowardsZero) {
  using std::chrono::seconds;
  using std::chrono::system_clock;
  const system_clock::time_point epoch{};
  // Zero gives the epoch, yet 1 clamps to the minimum, so a count of zero is handled apart from
  // other counts.
  EXPECT_EQ(zn1cutils::ticks_to_time_point(0), epoch);
  EXPECT_EQ(zn1cutils::ticks_to_time_point(621355968000000000), epoch);
  // The epoch sits at 621355968000000000 and ticks run 1e7 per second, so 15000000 over is 1.5 s,
  // cut to 1 s; the same distance below gives -1 s, not -2.
  EXPECT_EQ(zn1cutils::ticks_to_time_point(621355968015000000), epoch + seconds(1));
  EXPECT_EQ(zn1cutils::ticks_to_time_point(621355967985000000), epoch - seconds(1));
  EXPECT_EQ(zn1cutils::ticks_to_time_point(621355967999999999), epoch);
  // 2024-03-05 14:07:09.123 UTC.
  EXPECT_EQ(zn1cutils::ticks_to_time_point(638452444291230000), epoch + seconds(1709647629));
  // Far outside the clock's range: its ends, not an overflow.
  EXPECT_EQ(zn1cutils::ticks_to_time_point(1), system_clock::time_point::min());
  EXPECT_EQ(zn1cutils::ticks_to_time_point(INT64_MAX), system_clock::time_point::max());
}

}  // namespace
