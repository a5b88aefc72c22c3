/*
 * Builds a DateTime from a millisecond count by splitting it into whole days and the milliseconds
 * into that day. Any day before 1970 or past the calendar's last year is refused. It formats the
 * value back either as ISO 8601 in local time or as RFC 1123 in UTC. The now factory reads the
 * system clock in 100-ns units and rounds them through nearest_millisecond.
 */
#include "foundation/libsystem/datetime.h"

#include <date/date.h>

#include <chrono>
#include <locale>

#include "foundation/libsystem/libsystem_exception.h"

namespace libsystem {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// Division rounded towards minus infinity rather than towards zero. FloorDiv(-1, 86'400'000) gets
// 0 from the division, then subtracts 1 because the remainder is non-zero and the signs differ, so
// the result is -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

using Milliseconds = std::chrono::duration<std::int64_t, std::milli>;

}  // namespace

DateTime::DateTime(std::int64_t milliseconds, std::int32_t offset) {
  // Example: 90'000'000 ms gives day 1 and a rest of 3'600'000, which is 01:00 on 1970-01-02; any
  // negative count gives a negative day and throws kInvalidDate.
  const std::int64_t days = FloorDiv(milliseconds, kMillisecondsPerDay);
  // The calendar's last day; a day count beyond it has no civil date.
  constexpr std::int64_t kLastDay = date::sys_days{date::year::max() / 12 / 31}.time_since_epoch().count();
  if (days < 0 || days > kLastDay) throw LibsystemException(errors::kInvalidDate);
  const date::year_month_day civil{date::sys_days{date::days{days}}};
  if (!civil.ok() || civil.year() < date::year{1970}) throw LibsystemException(errors::kInvalidDate);
  const std::int64_t rest = milliseconds - days * kMillisecondsPerDay;
  if (rest < 0 || rest >= kMillisecondsPerDay) throw LibsystemException(errors::kInvalidTime);
  // The cap at the calendar's last day keeps the day count well inside the 32-bit date_.
  date_ = static_cast<std::int32_t>(days);
  time_ = rest;
  offset_ = offset;
}

namespace details {

std::int64_t nearest_millisecond(std::int64_t hundred_nanoseconds) {
  using Units = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  // 10'000 units make a millisecond, and round picks the nearer one, taking the even one on a tie:
  // 15'000 gives 2, and 25'000 also gives 2.
  return date::round<Milliseconds>(Units{hundred_nanoseconds}).count();
}

}  // namespace details

DateTime DateTime::now() {
  const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  const auto units = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since_1970);
  return DateTime(details::nearest_millisecond(units.count()), 0);
}

std::string DateTime::to_string(Format format) const {
  const std::int64_t local = static_cast<std::int64_t>(date_) * kMillisecondsPerDay + time_;
  if (format == Format::iso8601) {
    const date::sys_time<Milliseconds> moment{Milliseconds{local}};
    std::string text = date::format(std::locale::classic(), "%FT%T", moment);
    if (offset_ == 0) return text + "Z";
    // An offset of -330 gives 330 minutes and the sign '-', which the two-digit padding below
    // writes as "-05:30".
    const std::int64_t minutes = offset_ < 0 ? -static_cast<std::int64_t>(offset_) : offset_;
    const char sign = offset_ < 0 ? '-' : '+';
    const auto two = [](std::int64_t n) {
      std::string digits = std::to_string(n);
      return digits.size() < 2 ? "0" + digits : digits;
    };
    return text + sign + two(minutes / 60) + ":" + two(minutes % 60);
  }
  // Whole seconds of the UTC instant, cut towards zero.
  const std::int64_t utc = local - static_cast<std::int64_t>(offset_) * 60'000;
  // Example: offset 180 and local 11:30:15.042 give UTC 08:30:15.042, which is written as
  // 08:30:15.
  const date::sys_seconds moment{std::chrono::seconds{utc / 1000}};
  const char* pattern =
      format == Format::rfc1123_underscored ? "%a, %d_%b_%Y %T GMT" : "%a, %d %b %Y %T GMT";
  return date::format(std::locale::classic(), pattern, moment);
}

}  // namespace libsystem
