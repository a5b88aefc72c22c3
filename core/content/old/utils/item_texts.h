#pragma once

// Texts of goods lines as the older XML formats write them.

#include <cstdint>
#include <string>
#include <string_view>

namespace core::zendra::content::old::utils {

// The excise text that says there is none.
inline constexpr std::string_view kNoExciseMarker = "без акциза";

// The TaxRate code of a VAT text ("18%", "18", "10/110", ...), compared
// exactly; any other text, "без НДС" included, gives NoVat.
std::int32_t ParseTaxRate(std::string_view text);

// The empty text when `text`, lower-cased, is exactly `marker`; otherwise
// `text` as given.
std::string ClearNoValueMarker(std::string text, std::string_view marker);
// Whether ClearNoValueMarker would give the empty text for a non-empty `text`.
bool IsNoValueMarker(std::string_view text, std::string_view marker);

}  // namespace core::zendra::content::old::utils
