/*
 * Maps VAT rate and item mark codes to names and back. A name with no code throws
 * E_UNSUPPORTED_ENUM_VALUE carrying the text, converted to UTF-16, as details.
 */
#include "objects/content/item_enum_names.h"

#include <optional>

#include "addin/details/conversions.h"
#include "core/names/signer_names.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/content/content_conventions.h"

namespace {

std::int32_t Require(const std::optional<std::int32_t>& code, const std::string& name) {
  if (!code) {
    throw core::utils::exception::Exception(addin::errors::E_UNSUPPORTED_ENUM_VALUE,
                                            zn1cutils::utf8_to_utf16(name.data(), name.size()));
  }
  return *code;
}

}  // namespace

std::string TaxRateText(std::int32_t code) { return EnumNames<TaxRate>().ToString(code); }

std::string ItemMarkText(std::int32_t code) { return EnumNames<ItemMark>().ToString(code); }

std::int32_t TaxRateFromBstr(BSTR name) {
  const std::string text = FromBstr(name);
  // The VAT rate is looked up with FindVatRateByName rather than EnumNames<TaxRate>, which this
  // file uses only for the code-to-name direction.
  return Require(FindVatRateByName(text), text);
}

std::int32_t ItemMarkFromBstr(BSTR name) {
  const std::string text = FromBstr(name);
  return Require(EnumNames<ItemMark>().FromString(text), text);
}
