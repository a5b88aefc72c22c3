#pragma once

#include <array>
#include <cstdint>

namespace core::zendra::content::old::utils {

// A sum of amounts from which an amount added before can be taken back, in
// any order, without a trace. The finite amounts are summed exactly, in a
// fixed-point integer wide enough for every double, and Value rounds that
// sum once (to nearest, ties to even). So the value depends only on which
// amounts are in the sum, never on the order in which they came and went,
// and amounts that cancel leave exactly 0 (never -0 or a tiny remainder).
//
// Absent amounts (IsAbsentAmount) are left out, as AddAmounts leaves them
// out: a sum of none is absent, a sum with a NaN is a NaN, and one with -inf
// and no NaN is -inf.
class AmountSum {
 public:
  void Add(double amount) { Change(amount, false); }
  // `amount` must have been added before.
  void Remove(double amount) { Change(amount, true); }
  // Kept until the next change.
  double Value() const {
    if (!known_) {
      value_ = Rounded();
      known_ = true;
    }
    return value_;
  }

 private:
  // 2^-1074 (the least subnormal) is bit 0 and 2^1023 bit 2097; the words
  // above leave room for 2^77 of the largest doubles and the sign.
  static constexpr int kWords = 34;
  using Words = std::array<std::uint64_t, kWords>;

  void Change(double amount, bool remove);
  double Rounded() const;

  Words fixed_{};  // two's complement
  int top_ = 0;    // no word above it was ever changed
  std::int64_t present_ = 0;
  std::int64_t nans_ = 0;
  std::int64_t negativeInfinities_ = 0;
  mutable double value_ = 0;
  mutable bool known_ = false;
};

}  // namespace core::zendra::content::old::utils
