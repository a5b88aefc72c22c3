/*
 * Implements DateTime on the system's SYSTEMTIME, FILETIME and COM DATE conversions, each throwing
 * a Win32Exception on failure. Tick values convert through FILETIME counts shifted by a fixed
 * offset. The empty value (any year before 1970) skips the conversions and writes the matching
 * empty marker, so it reads back as empty. Local and UTC conversions share one process time zone,
 * read lazily under double-checked locking.
 */
#include "foundation/core/utils/datetime.h"

#include <atomic>
#include <climits>
#include <mutex>

#include "foundation/core/utils/exception/win32_exception.h"
#include "foundation/errors/errors.h"
#include "platform/oleauto.h"

namespace core::utils {

namespace {

using exception::Win32Exception;

// The .NET tick count at the start of FILETIME's count in 1601; adding it turns a FILETIME count
// into ticks, subtracting it does the reverse.
constexpr std::uint64_t kTicksAtFileTimeEpoch = 504911232000000000ull;
// 24 × 3600 seconds × 10,000,000 hundred-nanosecond units.
constexpr std::uint64_t kTicksPerDay = 864000000000ull;
constexpr double kEmptyComDate = -693593.0;

// Fields in SYSTEMTIME order (year, month, day of week, day, then time); year 1 lies below 1970,
// so this value is empty.
constexpr SYSTEMTIME kDefaultValue{1, 1, 1, 1, 0, 0, 0, 0};

FILETIME AsFileTime(std::uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The number at a position as atoi reads it (blanks, a sign, digits); a
// position past the end reads as 0.
int NumberAt(const std::string& text, std::size_t position) {
  std::size_t i = position;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long number = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Digits stop accumulating once the value passes INT_MAX, so the long long never overflows
    // while the remaining digits are skipped.
    if (number <= INT_MAX) number = number * 10 + (text[i] - '0');
  }
  // Saturates: "-9999999999" gives INT_MIN, "9999999999" gives INT_MAX.
  if (number > INT_MAX) number = negative ? static_cast<long long>(INT_MAX) + 1 : INT_MAX;
  return static_cast<int>(negative ? -number : number);
}

void AppendTwoDigits(std::string& text, unsigned number) {
  // 7 becomes "07"; values of 100 or more keep all their digits.
  if (number < 10) text.push_back('0');
  text += std::to_string(number);
}

// The process's time zone: read at the first conversion that needs it and
// kept; a failed reading is tried again at the next one.
class ProcessTimeZone {
 public:
  const TIME_ZONE_INFORMATION& Get() {
    // The acquire load pairs with the release store below, so a thread that sees ready_ true also
    // sees the written zone_.
    if (!ready_.load(std::memory_order_acquire)) {
      std::lock_guard lock(mutex_);
      // Checked again under the lock so that threads racing past the first test read the zone only
      // once.
      if (!ready_.load(std::memory_order_relaxed)) {
        zone_ = ReadTimeZone();
        ready_.store(true, std::memory_order_release);
      }
    }
    return zone_;
  }

 private:
  std::mutex mutex_;
  std::atomic<bool> ready_{false};
  TIME_ZONE_INFORMATION zone_{};
};

ProcessTimeZone& TimeZone() {
  static ProcessTimeZone zone;
  return zone;
}

}  // namespace

SYSTEMTIME UtcToLocal(const TIME_ZONE_INFORMATION& zone, const SYSTEMTIME& utc) {
  SYSTEMTIME local{};
  if (!SystemTimeToTzSpecificLocalTime(&zone, &utc, &local)) throw Win32Exception(addin::errors::E_UTC_TO_LOCAL);
  return local;
}

SYSTEMTIME LocalToUtc(const TIME_ZONE_INFORMATION& zone, const SYSTEMTIME& local) {
  SYSTEMTIME utc{};
  if (!TzSpecificLocalTimeToSystemTime(&zone, &local, &utc)) throw Win32Exception(addin::errors::E_LOCAL_TO_UTC);
  return utc;
}

std::uint64_t ToFileTime(const SYSTEMTIME& time) {
  FILETIME file{};
  if (!SystemTimeToFileTime(&time, &file)) throw Win32Exception(addin::errors::E_SYSTEMTIME_TO_FILETIME);
  return (static_cast<std::uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

SYSTEMTIME FromFileTime(const FILETIME& time) {
  SYSTEMTIME system{};
  if (!FileTimeToSystemTime(&time, &system)) throw Win32Exception(addin::errors::E_FILETIME_TO_SYSTEMTIME);
  return system;
}

TIME_ZONE_INFORMATION ReadTimeZone() {
  TIME_ZONE_INFORMATION zone{};
  if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) throw Win32Exception(addin::errors::E_INVALID_TIMEZONE);
  return zone;
}

SYSTEMTIME FromComDate(double date) {
  SYSTEMTIME system{};
  if (!VariantTimeToSystemTime(date, &system)) throw Win32Exception(addin::errors::E_DATE_TO_SYSTEMTIME);
  return system;
}

double ToComDate(const SYSTEMTIME& time) {
  double date = 0;
  SYSTEMTIME copy = time;
  if (!SystemTimeToVariantTime(&copy, &date)) throw Win32Exception(addin::errors::E_SYSTEMTIME_TO_DATE);
  return date;
}

DateTime::DateTime(int kind) : value(kDefaultValue), kind(kind) {}

DateTime::DateTime(const FILETIME& time, int kind) : value(FromFileTime(time)), kind(kind) {}

DateTime::DateTime(const SYSTEMTIME& time, int kind) : value(time), kind(kind) {}

DateTime::DateTime(const std::string& text, int kind) : DateTime(kind) {
  if (text.empty()) return;
  const int first = NumberAt(text, 0);
  // "05.03.2024" gives first 5, so day 5, month 3 from position 3 and year 2024 from position 6;
  // "2024-03-05" gives first 2024, month 3 from position 5 (past the dash) and day 5 from position
  // 8.
  if (first <= 31) {
    value.wDay = static_cast<WORD>(first);
    value.wMonth = static_cast<WORD>(NumberAt(text, 3));
    value.wYear = static_cast<WORD>(NumberAt(text, 6));
  } else {
    value.wYear = static_cast<WORD>(first);
    value.wMonth = static_cast<WORD>(NumberAt(text, 5));
    value.wDay = static_cast<WORD>(NumberAt(text, 8));
  }
}

DateTime::DateTime(double date, int kind) : DateTime(kind) {
  // The empty COM date lies before the system's first DATE; it reads back as
  // the empty value that wrote it.
  if (date == kEmptyComDate) return;
  value = FromComDate(date);
}

DateTime::DateTime(std::int64_t ticks, int kind) : DateTime(kind) {
  if (ticks <= 0) return;
  // Ticks before 1601 make a negative FILETIME, which the system refuses.
  value = FromFileTime(AsFileTime(static_cast<std::uint64_t>(ticks) - kTicksAtFileTimeEpoch));
}

// An empty value writes the marker the double constructor treats as empty, so it round-trips.
double DateTime::ToVariantTime() const { return IsEmpty() ? kEmptyComDate : ToComDate(value); }

std::uint64_t DateTime::ToTicks() const {
  // The empty result is the offset itself; read back through the ticks constructor it lands in
  // 1601, which is still empty.
  return IsEmpty() ? kTicksAtFileTimeEpoch : ToFileTime(value) + kTicksAtFileTimeEpoch;
}

std::string DateTime::ToString() const {
  std::string text;
  AppendTwoDigits(text, value.wDay);
  text.push_back('.');
  AppendTwoDigits(text, value.wMonth);
  text.push_back('.');
  const std::string year = std::to_string(value.wYear);
  text.append(year.size() < 4 ? 4 - year.size() : 0, '0');
  text += year;
  return text;
}

std::string DateTime::ToDateTimeString() const {
  std::string text = ToString();
  text.push_back(' ');
  AppendTwoDigits(text, value.wHour);
  text.push_back(':');
  AppendTwoDigits(text, value.wMinute);
  text.push_back(':');
  AppendTwoDigits(text, value.wSecond);
  return text;
}

DateTime DateTime::ToLocalTime() const {
  if (IsEmpty()) return DateTime(kLocal);
  // The same kind returns a copy; an unspecified kind is converted as if it were UTC.
  if (kind == kLocal) return *this;
  return DateTime(UtcToLocal(TimeZone().Get(), value), kLocal);
}

DateTime DateTime::ToUniversalTime() const {
  if (IsEmpty()) return DateTime(kUtc);
  // Here an unspecified kind is converted as if it were local.
  if (kind == kUtc) return *this;
  return DateTime(LocalToUtc(TimeZone().Get(), value), kUtc);
}

int DateTime::Compare(const DateTime& other) const {
  // Both SYSTEMTIMEs become FILETIME counts so that CompareFileTime can order them.
  const FILETIME mine = AsFileTime(ToFileTime(value));
  const FILETIME theirs = AsFileTime(ToFileTime(other.value));
  return CompareFileTime(&mine, &theirs);
}

void DateTime::AddDays(std::int32_t days) {
  if (IsEmpty()) return;
  // A negative day count wraps in the unsigned cast and the addition wraps back, so -1 subtracts
  // 864000000000 ticks.
  const std::uint64_t moved = ToFileTime(value) + static_cast<std::uint64_t>(static_cast<std::int64_t>(days)) * kTicksPerDay;
  value = FromFileTime(AsFileTime(moved));
}

DateTime DateTime::StartOfDay() const {
  DateTime day = *this;
  // The date and kind are kept, so an empty value stays empty.
  day.value.wHour = 0;
  day.value.wMinute = 0;
  day.value.wSecond = 0;
  day.value.wMilliseconds = 0;
  return day;
}

DateTime DateTime::EndOfDay() const {
  DateTime day = *this;
  day.value.wHour = 23;
  day.value.wMinute = 59;
  day.value.wSecond = 59;
  day.value.wMilliseconds = 999;
  return day;
}

}  // namespace core::utils
