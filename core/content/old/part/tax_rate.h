#pragma once

// The VAT rate of a goods line, numbered as the content objects and the
// service's messages number it.

#include <cstdint>

namespace core::zendra::content::old::part {

namespace TaxRate {
enum Code : std::int32_t {
  NoVat = 0,
  Percent_0 = 1,
  Percent_10 = 2,
  Percent_18 = 3,
  Percent_20 = 4,
  Fraction_10_110 = 5,
  Fraction_18_118 = 6,
  TaxedByAgent = 7,
  Fraction_20_120 = 8,
};
}  // namespace TaxRate

}  // namespace core::zendra::content::old::part
