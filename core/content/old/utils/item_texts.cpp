#include "core/content/old/utils/item_texts.h"

#include <utility>

#include "core/content/old/part/tax_rate.h"
#include "foundation/zn1cutils/encoding.h"

namespace core::zendra::content::old::utils {

std::int32_t ParseTaxRate(std::string_view text) {
  namespace rate = part::TaxRate;
  if (text == "0%" || text == "0") return rate::Percent_0;
  if (text == "10%" || text == "10") return rate::Percent_10;
  if (text == "18%" || text == "18") return rate::Percent_18;
  if (text == "20%" || text == "20") return rate::Percent_20;
  if (text == "10/110") return rate::Fraction_10_110;
  if (text == "18/118") return rate::Fraction_18_118;
  return rate::NoVat;
}

std::string ClearNoValueMarker(std::string text, std::string_view marker) {
  if (zn1cutils::to_lower(text) == marker) return {};
  return text;
}

}  // namespace core::zendra::content::old::utils
