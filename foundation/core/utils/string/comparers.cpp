/*
 * The case-insensitive comparer stores its reference already lowered, so each Equals lowers only
 * the candidate.
 */
#include "foundation/core/utils/string/comparers.h"

#include "foundation/zn1cutils/encoding.h"

namespace core::utils::string {

bool CaseSensitiveComparer::Equals(std::string_view text) const { return text == value; }

CaseInsensitiveComparer::CaseInsensitiveComparer(std::string_view text) : StringComparer(zn1cutils::to_lower(text)) {}

bool CaseInsensitiveComparer::Equals(std::string_view text) const { return zn1cutils::to_lower(text) == value; }

}  // namespace core::utils::string
