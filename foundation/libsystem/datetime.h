#pragma once

#include <cstdint>
#include <string>

namespace libsystem {

// A moment of 1970 or later as a civil date and a time of day in the local
// time of an offset from UTC, to the millisecond.
class DateTime {
 public:
  enum class Format { iso8601 = 0, rfc1123 = 1, rfc1123_underscored = 2 };

  // `milliseconds` since 1970-01-01 00:00 in the local time of the offset,
  // `offset` in minutes ahead of UTC. A date before 1970 throws
  // LibsystemException 303 "Invalid date".
  DateTime(std::int64_t milliseconds, std::int32_t offset);

  // The system clock, to the nearest millisecond (ties to even), UTC.
  static DateTime now();

  // iso8601: "2024-05-17T11:30:15.042+03:00" ("Z" for offset 0), in local
  // time; rfc1123 (and any value but the other two): "Fri, 17 May 2024
  // 08:30:15 GMT", in UTC, whole seconds; rfc1123_underscored the same with
  // "_" between day, month and year.
  std::string to_string(Format format) const;

  std::int32_t date() const { return date_; }    // days since 1970-01-01
  std::int64_t time() const { return time_; }    // milliseconds since midnight
  std::int32_t offset() const { return offset_; }  // minutes ahead of UTC

 private:
  std::int32_t date_;
  std::int64_t time_;
  std::int32_t offset_;
};

namespace details {
// Milliseconds since 1970 nearest to a count of 100-ns units, ties to even.
std::int64_t nearest_millisecond(std::int64_t hundred_nanoseconds);
}  // namespace details

}  // namespace libsystem
