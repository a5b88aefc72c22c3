#include "core/content/old/utils/amount_sum.h"

#include <bit>
#include <cmath>
#include <limits>

#include "core/content/old/utils/publishing.h"

namespace core::zendra::content::old::utils {

namespace {

constexpr int kMantissaBits = 53;

// Adds or subtracts `mantissa` shifted left by `position` bits, carrying
// (or borrowing) up to the top word; the top word wraps as two's complement.
// Returns the highest word it changed.
template <std::size_t N>
std::size_t AddShifted(std::array<std::uint64_t, N>& words, std::uint64_t mantissa, int position, bool subtract) {
  const std::size_t at = static_cast<std::size_t>(position / 64);
  const int shift = position % 64;
  const std::uint64_t low = mantissa << shift;
  const std::uint64_t high = shift == 0 ? 0 : mantissa >> (64 - shift);  // below 2^53: adding a carry cannot wrap
  std::size_t i = at + 1;
  if (!subtract) {
    words[at] += low;
    const std::uint64_t next = high + (words[at] < low ? 1 : 0);
    words[i] += next;
    bool carry = words[i] < next;
    while (carry && ++i < N) carry = ++words[i] == 0;
  } else {
    const bool lowBorrow = words[at] < low;
    words[at] -= low;
    const std::uint64_t next = high + (lowBorrow ? 1 : 0);
    bool borrow = words[i] < next;
    words[i] -= next;
    while (borrow && ++i < N) borrow = words[i]-- == 0;
  }
  return i < N ? i : N - 1;
}

template <std::size_t N>
bool Bit(const std::array<std::uint64_t, N>& words, int position) {
  return (words[static_cast<std::size_t>(position / 64)] >> (position % 64)) & 1;
}

// Whether any bit below `position` is set; the nearest words first.
template <std::size_t N>
bool AnyBelow(const std::array<std::uint64_t, N>& words, int position) {
  std::size_t at = static_cast<std::size_t>(position / 64);
  if (words[at] & ((std::uint64_t{1} << (position % 64)) - 1)) return true;
  while (at > 0) {
    if (words[--at]) return true;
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

// The magnitude held in words[0..top], rounded to the nearest double.
template <std::size_t N>
double Round(const std::array<std::uint64_t, N>& words, int top) {
  while (top >= 0 && words[static_cast<std::size_t>(top)] == 0) --top;
  if (top < 0) return 0.0;
  const int highest = top * 64 + 63 - std::countl_zero(words[static_cast<std::size_t>(top)]);
  // Up to 53 bits fit a double exactly, subnormals included: the bits of
  // the double are the number itself.
  if (highest < kMantissaBits) return std::bit_cast<double>(words[0]);
  int lowest = highest - (kMantissaBits - 1);
  std::uint64_t mantissa = Mantissa(words, lowest);
  if (Bit(words, lowest - 1) && ((mantissa & 1) || AnyBelow(words, lowest - 1))) {
    if (++mantissa >> kMantissaBits) {
      mantissa >>= 1;
      ++lowest;
    }
  }
  // The lowest bit kept is 2^(lowest - 1074): the biased exponent is lowest + 1.
  const auto exponent = static_cast<std::uint64_t>(lowest + 1);
  if (exponent >= 0x7ff) return std::numeric_limits<double>::infinity();
  return std::bit_cast<double>(exponent << 52 | (mantissa & ((std::uint64_t{1} << 52) - 1)));
}

}  // namespace

void AmountSum::Change(double amount, bool remove) {
  if (IsAbsentAmount(amount)) return;
  known_ = false;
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
  const auto changed = static_cast<int>(AddShifted(fixed_, mantissa, position, negative != remove));
  if (changed > top_) top_ = changed;
}

double AmountSum::Rounded() const {
  if (present_ == 0) return kAbsentAmount;
  if (nans_ != 0) return std::numeric_limits<double>::quiet_NaN();
  if (negativeInfinities_ != 0) return -std::numeric_limits<double>::infinity();
  if (!(fixed_[kWords - 1] >> 63)) return Round(fixed_, top_);
  Words magnitude;
  bool carry = true;
  for (int i = 0; i < kWords; ++i) {
    magnitude[i] = ~fixed_[i] + (carry ? 1 : 0);
    carry = carry && magnitude[i] == 0;
  }
  return -Round(magnitude, kWords - 1);
}

}  // namespace core::zendra::content::old::utils
