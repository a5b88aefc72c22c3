#include "foundation/zn1cutils/ticks.h"

namespace zn1cutils {

std::chrono::system_clock::time_point ticks_to_time_point(std::int64_t ticks) {
  constexpr std::int64_t kTicksAt1970 = 621355968000000000;
  constexpr std::int64_t kTicksPerSecond = 10000000;
  if (ticks == 0) return std::chrono::system_clock::time_point{};
  // Two steps, so that ticks near the ends of the range cannot overflow.
  const std::int64_t seconds = ticks / kTicksPerSecond - kTicksAt1970 / kTicksPerSecond;
  const std::int64_t rest = ticks % kTicksPerSecond;
  // Truncate towards zero: a negative count with a fraction moves one second up.
  const std::int64_t whole = seconds < 0 && rest > 0 ? seconds + 1 : seconds;
  // Dates the clock cannot hold (beyond about 292 years from 1970) stop at its ends.
  using TimePoint = std::chrono::system_clock::time_point;
  constexpr auto kLimit = std::chrono::duration_cast<std::chrono::seconds>(TimePoint::duration::max()).count() - 1;
  if (whole > kLimit) return TimePoint::max();
  if (whole < -kLimit) return TimePoint::min();
  return TimePoint{std::chrono::seconds(whole)};
}

}  // namespace zn1cutils
