#include "core/content/old/utils/amount_sum.h"

#include <bit>
#include <cmath>
#include <limits>

#include "core/content/old/utils/publishing.h"

namespace core::zendra::content::old::utils {

namespace {

constexpr int kMantissaBits = 53;
constexpr int kLeastExponent = -1074;

// Adds or subtracts `mantissa` shifted left by `position` bits, carrying
// (or borrowing) up to the top word; the top word wraps as two's complement.
template <std::size_t N>
void AddShifted(std::array<std::uint64_t, N>& words, std::uint64_t mantissa, int position, bool subtract) {
  const std::size_t at = static_cast<std::size_t>(position / 64);
  const int shift = position % 64;
  const std::uint64_t low = mantissa << shift;
  const std::uint64_t high = shift == 0 ? 0 : mantissa >> (64 - shift);  // below 2^53: adding a carry cannot wrap
  if (!subtract) {
    words[at] += low;
    const std::uint64_t next = high + (words[at] < low ? 1 : 0);
    words[at + 1] += next;
    bool carry = words[at + 1] < next;
    for (std::size_t i = at + 2; carry && i < N; ++i) carry = ++words[i] == 0;
  } else {
    const bool lowBorrow = words[at] < low;
    words[at] -= low;
    const std::uint64_t next = high + (lowBorrow ? 1 : 0);
    bool borrow = words[at + 1] < next;
    words[at + 1] -= next;
    for (std::size_t i = at + 2; borrow && i < N; ++i) borrow = words[i]-- == 0;
  }
}

template <std::size_t N>
bool Bit(const std::array<std::uint64_t, N>& words, int position) {
  return (words[static_cast<std::size_t>(position / 64)] >> (position % 64)) & 1;
}

// Whether any bit below `position` is set.
template <std::size_t N>
bool AnyBelow(const std::array<std::uint64_t, N>& words, int position) {
  const std::size_t at = static_cast<std::size_t>(position / 64);
  if (words[at] & ((std::uint64_t{1} << (position % 64)) - 1)) return true;
  for (std::size_t i = 0; i < at; ++i) {
    if (words[i]) return true;
  }
  return false;
}

// The 53 bits from `position` up.
template <std::size_t N>
std::uint64_t Mantissa(const std::array<std::uint64_t, N>& words, int position) {
  const std::size_t at = static_cast<std::size_t>(position / 64);
  const int shift = position % 64;
  std::uint64_t bits = words[at] >> shift;
  if (shift != 0 && at + 1 < N) bits |= words[at + 1] << (64 - shift);
  return bits & ((std::uint64_t{1} << kMantissaBits) - 1);
}

// The magnitude held in `words`, rounded to the nearest double.
template <std::size_t N>
double Round(const std::array<std::uint64_t, N>& words) {
  int top = static_cast<int>(N) - 1;
  while (top >= 0 && words[static_cast<std::size_t>(top)] == 0) --top;
  if (top < 0) return 0.0;
  const int highest = top * 64 + 63 - std::countl_zero(words[static_cast<std::size_t>(top)]);
  // Up to 53 bits fit a double exactly, subnormals included.
  if (highest < kMantissaBits) return std::ldexp(static_cast<double>(words[0]), kLeastExponent);
  const int lowest = highest - (kMantissaBits - 1);
  std::uint64_t mantissa = Mantissa(words, lowest);
  if (Bit(words, lowest - 1) && ((mantissa & 1) || AnyBelow(words, lowest - 1))) ++mantissa;
  // 2^53 after rounding up is still exact; past the largest double it is inf.
  return std::ldexp(static_cast<double>(mantissa), lowest + kLeastExponent);
}

}  // namespace

void AmountSum::Change(double amount, bool remove) {
  if (IsAbsentAmount(amount)) return;
  const std::int64_t step = remove ? -1 : 1;
  present_ += step;
  if (std::isnan(amount)) {
    nans_ += step;
    return;
  }
  if (std::isinf(amount)) {  // -inf: +inf is absent
    negativeInfinities_ += step;
    return;
  }
  const auto bits = std::bit_cast<std::uint64_t>(amount);
  const int exponent = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent != 0) mantissa |= std::uint64_t{1} << 52;
  if (mantissa == 0) return;
  // A normal double is mantissa * 2^(exponent - 1075), a subnormal one
  // mantissa * 2^-1074: in units of 2^-1074 the shift is exponent - 1, or 0.
  const int position = exponent == 0 ? 0 : exponent - 1;
  const bool negative = bits >> 63;
  AddShifted(fixed_, mantissa, position, negative != remove);
}

double AmountSum::Value() const {
  if (present_ == 0) return kAbsentAmount;
  if (nans_ != 0) return std::numeric_limits<double>::quiet_NaN();
  if (negativeInfinities_ != 0) return -std::numeric_limits<double>::infinity();
  if (!(fixed_[kWords - 1] >> 63)) return Round(fixed_);
  Words magnitude;
  bool carry = true;
  for (int i = 0; i < kWords; ++i) {
    magnitude[i] = ~fixed_[i] + (carry ? 1 : 0);
    carry = carry && magnitude[i] == 0;
  }
  return -Round(magnitude);
}

}  // namespace core::zendra::content::old::utils
