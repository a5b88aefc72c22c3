/*
 * Converts between DATE values, calendar dates, SYSTEMTIME and the fixed M/D/YYYY text form. Every
 * conversion goes through Decompose and Compose, which split a DATE into a whole day number and
 * whole seconds into that day, and join the two back together. DaysFromCivil and CivilFromDays
 * move day numbers to and from year, month and day, shifted by kEpochOffset. ParseDate reads text
 * with a Cursor: it tries a date first and rewinds to read a time when the leading number is not
 * followed by a date separator.
 */
#include "variant_time.h"

#include <cmath>

#include "numeric.h"
#include "platform/oleauto.h"

namespace platform::com {
namespace {

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
long DaysFromCivil(long y, unsigned m, unsigned d) {
  // The year is counted from March so the leap day falls last. Tracing 1970-01-01: y becomes 1969,
  // era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

// Inverse of DaysFromCivil. The era division rounds toward negative infinity, so days before 1970
// also land in the right 400-year cycle. z = 0 yields 1970, 1, 1.
void CivilFromDays(long z, long* y, unsigned* m, unsigned* d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<long>(yoe) + era * 400 + (*m <= 2);
}

constexpr long kEpochOffset = 25569;  // DATE of 1970-01-01

// m must be 1 to 12. Only February varies, using the full Gregorian leap rule.
unsigned DaysInMonth(long y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

// DATE from a day number and seconds into that day; negative days carry a
// positive time of day as a negative fraction.
double Compose(long day, double seconds) {
  // Day -1 with six hours gives -1 - 0.25 = -1.25, which Decompose reads back as day -1 and 21600
  // seconds.
  const double fraction = seconds / 86400.0;
  return day >= 0 ? day + fraction : day - fraction;
}

// Rounds the fraction to the nearest whole second, so sub-second parts are lost: 0.999999 rounds
// up to 86400 seconds and becomes the start of day 1. Fails on values outside the valid DATE
// range.
bool Decompose(double date, long* day, long* seconds) {
  if (!IsValidDate(date)) return false;
  double whole = std::trunc(date);
  double fraction = std::fabs(date - whole);
  long secs = std::lround(fraction * 86400.0);
  long d = static_cast<long>(whole);
  if (secs >= 86400) {
    secs -= 86400;
    ++d;  // the end of a day is the start of the next, on either side of day zero
  }
  *day = d;
  *seconds = secs;
  return true;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

// Reads UTF-16 text left to right. Peek returns 0 past the end, which matches no character the
// parser asks for, and Position with Rewind lets ParseDate back out of a failed date.
class Cursor {
 public:
  explicit Cursor(std::u16string_view text) : text_(text) {}
  void SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }
  bool AtEnd() const { return pos_ == text_.size(); }
  char16_t Peek() const { return pos_ < text_.size() ? text_[pos_] : 0; }
  bool Take(char16_t c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  // 1 to `max` digits.
  bool Number(int max, long* out, int* count = nullptr) {
    long v = 0;
    int n = 0;
    // Stops after max digits even if more follow: "12345" with max 4 reads 1234 and leaves the 5.
    while (n < max && Peek() >= u'0' && Peek() <= u'9') {
      v = v * 10 + (text_[pos_++] - u'0');
      ++n;
    }
    if (count != nullptr) *count = n;
    *out = v;
    return n > 0;
  }
  bool TakeWordIgnoringCase(std::u16string_view word) {
    // word must be given in upper case. Only ASCII lower-case letters are folded, and the position
    // moves only on a full match.
    if (text_.size() - pos_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      char16_t c = text_[pos_ + i];
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
      if (c != word[i]) return false;
    }
    pos_ += word.size();
    return true;
  }
  std::size_t Position() const { return pos_; }
  void Rewind(std::size_t pos) { pos_ = pos; }

 private:
  std::u16string_view text_;
  std::size_t pos_ = 0;
};

// Years of one or two digits fall in 1930 to 2029: 29 gives 2029 and 30 gives 1930.
long ExpandYear(long year, int digits) {
  if (digits > 2) return year;
  return year < 30 ? 2000 + year : 1900 + year;
}

bool ParseTime(Cursor& c, long* seconds) {
  long h = 0, m = 0, s = 0;
  // Hours and minutes are required and seconds are optional. Up to nine fractional digits are read
  // and then dropped.
  if (!c.Number(2, &h) || !c.Take(u':') || !c.Number(2, &m)) return false;
  if (c.Take(u':')) {
    if (!c.Number(2, &s)) return false;
    if (c.Take(u'.')) {
      long ignored;
      int n;
      if (!c.Number(9, &ignored, &n)) return false;
    }
  }
  c.SkipSpace();
  // With AM, 12 becomes 0; with PM, 1 to 11 gain 12, so "7:05 PM" gives 19 * 3600 + 5 * 60 = 68700
  // seconds. Without a suffix the hour is read as 24-hour.
  if (c.TakeWordIgnoringCase(u"AM")) {
    if (h < 1 || h > 12) return false;
    if (h == 12) h = 0;
  } else if (c.TakeWordIgnoringCase(u"PM")) {
    if (h < 1 || h > 12) return false;
    if (h != 12) h += 12;
  }
  if (h > 23 || m > 59 || s > 59) return false;
  *seconds = h * 3600 + m * 60 + s;
  return true;
}

}  // namespace

// isfinite rejects NaN and infinities, and the upper bound is exclusive.
bool IsValidDate(double date) { return std::isfinite(date) && date >= kMinDate && date < kMaxDate; }

std::u16string FormatDate(DATE date) {
  long day, seconds;
  if (!Decompose(date, &day, &seconds)) return u"";
  long y;
  unsigned m, d;
  CivilFromDays(day - kEpochOffset, &y, &m, &d);
  std::u16string text;
  if (day != 0) {
    text = FormatInteger(m) + u"/" + FormatInteger(d) + u"/" + FormatInteger(y);
  }
  if (seconds != 0 || day == 0) {
    const long h = seconds / 3600;
    const long min = seconds / 60 % 60;
    const long s = seconds % 60;
    const long h12 = h % 12 == 0 ? 12 : h % 12;
    auto two = [](long v) {
      std::u16string digits = v < 10 ? u"0" : u"";
      digits += FormatInteger(v);
      return digits;
    };
    if (!text.empty()) text += u" ";
    text += FormatInteger(h12) + u":" + two(min) + u":" + two(s) + (h < 12 ? u" AM" : u" PM");
  }
  return text;
}

HRESULT ParseDate(std::u16string_view text, DATE* out) {
  Cursor c(text);
  c.SkipSpace();
  long day = 0;
  bool have_date = false;
  const std::size_t start = c.Position();
  long a = 0, b = 0, y = 0;
  int a_digits = 0, y_digits = 0;
  // The first number decides the form. Four digits and a separator read year, month, day; one or
  // two digits read month, day, year. Both separators must be the same character.
  if (c.Number(4, &a, &a_digits)) {
    long year = 0, month = 0, mday = 0;
    bool ok = false;
    const char16_t sep = c.Peek();
    const bool separator = sep == u'/' || sep == u'-' || sep == u'.';
    if (a_digits == 4 && separator) {
      c.Take(sep);
      ok = c.Number(2, &b) && c.Take(sep) && c.Number(2, &y);
      year = a, month = b, mday = y;
    } else if (a_digits <= 2 && separator) {
      c.Take(sep);
      ok = c.Number(2, &b) && c.Take(sep) && c.Number(4, &y, &y_digits);
      year = ExpandYear(y, y_digits), month = a, mday = b;
    }
    if (ok) {
      if (year < 100 || year > 9999 || month < 1 || month > 12 || mday < 1 ||
          mday > static_cast<long>(DaysInMonth(year, static_cast<unsigned>(month))))
        return DISP_E_TYPEMISMATCH;
      day = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(mday)) + kEpochOffset;
      have_date = true;
    } else {
      // Nothing matched as a date, so the text is re-read as a time. "10:30" reads 10, finds ':'
      // rather than a date separator, and rewinds.
      c.Rewind(start);
    }
  }
  long seconds = 0;
  bool have_time = false;
  if (have_date) {
    // In the year-first form a "T" may join date and time; otherwise blanks separate them.
    if (!c.Take(u'T')) c.SkipSpace();
  }
  if (!c.AtEnd()) {
    if (!ParseTime(c, &seconds)) return DISP_E_TYPEMISMATCH;
    have_time = true;
  }
  c.SkipSpace();
  // Trailing text is rejected, as is text with neither a date nor a time. A time alone lands on
  // day 0.
  if (!c.AtEnd() || (!have_date && !have_time)) return DISP_E_TYPEMISMATCH;
  *out = Compose(day, seconds);
  return S_OK;
}

}  // namespace platform::com

using namespace platform::com;

INT SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE* pvtime) {
  if (lpSystemTime == nullptr || pvtime == nullptr) return FALSE;
  const SYSTEMTIME& st = *lpSystemTime;
  // Any field out of range, including February 29 in a non-leap year, returns FALSE without
  // writing anything. wDayOfWeek is not read.
  if (st.wYear < 100 || st.wYear > 9999 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59)
    return FALSE;
  // The platform's DATE resolution here is one second: milliseconds are ignored.
  const long day = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kEpochOffset;
  *pvtime = Compose(day, st.wHour * 3600.0 + st.wMinute * 60.0 + st.wSecond);
  return TRUE;
}

INT VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime == nullptr) return FALSE;
  long day, seconds;
  if (!Decompose(vtime, &day, &seconds)) return FALSE;
  const long days = day - kEpochOffset;
  long y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  if (y > 9999) return FALSE;
  // Value-initialised, so wMilliseconds stays 0 because only whole seconds are carried.
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  // days % 7 is negative before 1970, so 7 is added before the final modulo. Day -1 gives (-1 + 7
  // + 4) % 7 = 3, a Wednesday when Sunday is 0.
  st.wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  st.wHour = static_cast<WORD>(seconds / 3600);
  st.wMinute = static_cast<WORD>(seconds / 60 % 60);
  st.wSecond = static_cast<WORD>(seconds % 60);
  *lpSystemTime = st;
  return TRUE;
}
