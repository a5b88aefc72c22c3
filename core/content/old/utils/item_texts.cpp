#include "core/content/old/utils/item_texts.h"

#include <utility>

#include "core/content/old/part/tax_rate.h"
#include "core/content/xml/utf8.h"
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

namespace {

// Whether `text`, lower-cased as to_lower does it, is `marker` (lower case
// already, in the basic plane). Well-formed text is compared as it decodes,
// without the two conversions; any other text goes to to_lower and its errors.
bool LowerCaseIs(std::string_view text, std::string_view marker) {
  if (!content::utf8::IsWellFormed(text)) return zn1cutils::to_lower(text) == marker;
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  auto m = reinterpret_cast<const unsigned char*>(marker.data());
  const auto markerEnd = m + marker.size();
  for (char32_t c = 0, expected = 0; p < end;) {
    content::utf8::Next(p, end, c);
    if (c >= 0x10000 || m == markerEnd || !content::utf8::Next(m, markerEnd, expected) ||
        zn1cutils::lower_case_unit(static_cast<char16_t>(c)) != expected)
      return false;
  }
  return m == markerEnd;
}

}  // namespace

bool IsNoValueMarker(std::string_view text, std::string_view marker) { return LowerCaseIs(text, marker); }

std::string ClearNoValueMarker(std::string text, std::string_view marker) {
  if (LowerCaseIs(text, marker)) return {};
  return text;
}

}  // namespace core::zendra::content::old::utils
