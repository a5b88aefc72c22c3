#pragma once

#include <cstdint>
#include <string>

#include "platform/sysinfo.h"
#include "platform/win_types.h"

namespace asn1 {
class Time;
}

namespace core::utils {

// The guarded system conversions: each zero-fills its result, calls the
// system and throws core::utils::exception::Win32Exception made from its
// error constant when the call fails.
SYSTEMTIME UtcToLocal(const TIME_ZONE_INFORMATION& zone, const SYSTEMTIME& utc);  // E_UTC_TO_LOCAL
SYSTEMTIME LocalToUtc(const TIME_ZONE_INFORMATION& zone, const SYSTEMTIME& local);  // E_LOCAL_TO_UTC
std::uint64_t ToFileTime(const SYSTEMTIME& time);                                  // E_SYSTEMTIME_TO_FILETIME
SYSTEMTIME FromFileTime(const FILETIME& time);                                     // E_FILETIME_TO_SYSTEMTIME
TIME_ZONE_INFORMATION ReadTimeZone();                                              // E_INVALID_TIMEZONE
SYSTEMTIME FromComDate(double date);                                               // E_DATE_TO_SYSTEMTIME
double ToComDate(const SYSTEMTIME& time);                                          // E_SYSTEMTIME_TO_DATE

// A date and time of the document model: the system's time fields and a kind
// (0 unspecified, 1 UTC, 2 local time). A year before 1970 means no date;
// the default value, 0001-01-01 00:00:00.000, is such an empty one.
class DateTime {
 public:
  static constexpr int kUnspecified = 0;
  static constexpr int kUtc = 1;
  static constexpr int kLocal = 2;

  explicit DateTime(int kind = kUnspecified);
  // The calendar fields of an ASN.1 time as they are; milliseconds 0. Defined
  // with the ASN.1 code (crypto/asn1), which builds on this library.
  DateTime(const asn1::Time& time, int kind);
  DateTime(const FILETIME& time, int kind);
  DateTime(const SYSTEMTIME& time, int kind);
  // "dd.MM.yyyy" when the first number is 31 or less, else "yyyy-MM-dd";
  // anything after the date is ignored and nothing is validated.
  DateTime(const std::string& text, int kind);
  // A COM DATE; -693593.0 (0001-01-01) is the empty value.
  DateTime(double date, int kind);
  // .NET ticks (100 ns since 0001-01-01); zero or less is the empty value.
  DateTime(std::int64_t ticks, int kind);

  bool IsEmpty() const { return value.wYear < 1970; }

  double ToVariantTime() const;  // -693593.0 when empty
  std::uint64_t ToTicks() const;  // 504911232000000000 when empty
  std::string ToString() const;  // dd.MM.yyyy
  std::string ToDateTimeString() const;  // dd.MM.yyyy HH:mm:ss

  // Between UTC and the process's time zone, read once on first use.
  DateTime ToLocalTime() const;
  DateTime ToUniversalTime() const;

  // By instant, whatever the kinds: -1, 0 or 1.
  int Compare(const DateTime& other) const;
  bool operator<(const DateTime& other) const { return Compare(other) < 0; }
  bool operator<=(const DateTime& other) const { return Compare(other) <= 0; }
  bool operator>=(const DateTime& other) const { return Compare(other) >= 0; }

  void AddDays(std::int32_t days);  // an empty value stays as it is
  DateTime StartOfDay() const;      // 00:00:00.000 of the same day
  DateTime EndOfDay() const;        // 23:59:59.999 of the same day

  SYSTEMTIME value;
  std::int32_t kind;
};

}  // namespace core::utils
