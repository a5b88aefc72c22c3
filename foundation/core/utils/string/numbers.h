#pragma once

// Numbers read from text as the standard stod and stoi read them in the
// "C" locale, whatever locale the host process set: leading blanks are
// skipped, a sign is taken, the point is the only decimal separator and the
// characters after the number are ignored. The failures carry the standard
// library's own texts, which the host sees.

#include <string_view>

namespace core::utils::string {

// Decimal and hexadecimal ("0x") forms, infinities and NaNs. Raises
// std::invalid_argument "invalid stod argument" when no number begins the
// text and std::out_of_range "stod argument out of range" when it does not
// fit a double.
double Stod(std::string_view text);
// The same for a UTF-16 text; a number ends at the first non-ASCII unit.
double Stod(std::u16string_view text);

// A base-10 integer. Raises std::invalid_argument "invalid stoi argument"
// and std::out_of_range "stoi argument out of range".
int Stoi(std::string_view text);

}  // namespace core::utils::string
