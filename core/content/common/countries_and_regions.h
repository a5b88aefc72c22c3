#pragma once

#include <string>
#include <unordered_map>

namespace core::zendra::content::common {

// Code -> name. Both tables are filled when the library is loaded and never
// change afterwards, so they are read from any thread without a lock.
using CodeTable = std::unordered_map<std::string, std::string>;

// Three-digit numeric country code -> the country's short name.
const CodeTable& Countries();
// Two-digit Russian region code -> the region's name.
const CodeTable& Regions();

// The name of the whole code as given (no trimming, padding or case
// folding), or nullptr when the table lacks it.
const std::string* FindCountryName(const std::string& code);
const std::string* FindRegionName(const std::string& code);

}  // namespace core::zendra::content::common
