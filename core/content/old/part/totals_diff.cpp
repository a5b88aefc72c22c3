/*
 * Holds the amounts of a correction's increase or decrease, each absent until it is set. It reads
 * them from texts, from a proto message or from an XML totals element, and writes the present ones
 * back to a message. XML values are converted to UTF-16 before they are compared and parsed.
 */
#include "core/content/old/part/totals_diff.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <pugixml.hpp>
#include <string_view>

#include "core/content/xml/title_xml.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"
#include "foundation/zn1cutils/encoding.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

using core::utils::string::DoubleToString;
using core::utils::string::Stod;

// strlen needs a NUL-terminated value, as pugixml values are. The bytes are converted from
// `encoding` to UTF-16LE for comparing and parsing.
std::u16string WideValue(const char* value, std::string_view encoding) {
  return zn1cutils::convert_to_wstring(std::strlen(value), value, encoding, "UTF-16LE");
}

// The VAT of a totals element, from its first child: an attribute form
// (<СумНал СумНДС="..."/>, "без НДС" or "-" for none) or an element form
// (<СумНал><СумНДС>...</СумНДС></СумНал>, any other child for none).
void ReadVat(const pugi::xml_node& element, std::string_view encoding, TotalsDiff& diff) {
  const auto child = element.first_child();
  // Without a child, the VAT is left as it was.
  if (!child) return;
  const auto grandchild = child.first_child();
  if (!grandchild) {
    // Attribute form: only the child's first attribute is read.
    const auto value = WideValue(child.first_attribute().value(), encoding);
    diff.Vat = value == u"без НДС" || value == u"-" ? utils::kAbsentAmount : Stod(value);
    return;
  }
  const auto text = WideValue(grandchild.first_child().value(), encoding);
  // Element form: the VAT counts only under the name СумНДС with non-empty text; anything else
  // marks it absent.
  diff.Vat = XmlNameIs(grandchild.name(), encoding, u"СумНДС") && !text.empty() ? Stod(text) : utils::kAbsentAmount;
}

}  // namespace

void TotalsDiff::SetTotalWithVatExcluded(const std::string& text) { TotalWithVatExcluded = Stod(text); }
void TotalsDiff::SetVat(const std::string& text) { Vat = Stod(text); }
void TotalsDiff::SetTotal(const std::string& text) { Total = Stod(text); }

bool TotalsDiff::IsEmpty() const {
  return utils::IsAbsentAmount(std::fabs(TotalWithVatExcluded)) && utils::IsAbsentAmount(std::fabs(Vat)) &&
         utils::IsAbsentAmount(std::fabs(Total));
}

void TotalsDiff::FromProto(const Zendra::Api::Proto::Invoicing::InvoiceTotalsDiff& message, TotalsDiff& diff) {
  if (message.has_totalwithvatexcluded()) diff.TotalWithVatExcluded = Stod(message.totalwithvatexcluded());
  if (message.has_vat()) diff.Vat = Stod(message.vat());
  if (message.has_total()) {
    const double total = Stod(message.total());
    // The epsilon is about 2.2e-16, so "0.00" parses to 0 and is skipped. A total written as
    // absent therefore reads back as absent.
    if (std::fabs(total) > std::numeric_limits<double>::epsilon()) diff.Total = total;
  }
}

void TotalsDiff::ToProto(Zendra::Api::Proto::Invoicing::InvoiceTotalsDiff& message) const {
  // Kept at two decimals, so a Vat of 20.5 is written as "20.50", while a Total of 150.50 is
  // trimmed to "150.5".
  if (!utils::IsAbsentAmount(TotalWithVatExcluded))
    message.set_totalwithvatexcluded(DoubleToString(TotalWithVatExcluded, 2, true));
  if (!utils::IsAbsentAmount(Vat)) message.set_vat(DoubleToString(Vat, 2, true));
  message.set_total(utils::IsAbsentAmount(Total) ? "0.00" : DoubleToString(Total, 2, false));
}

std::shared_ptr<TotalsDiff> TotalsDiff::FromXml(const pugi::xml_node& element, const char* encoding,
                                                std::size_t encodingLength) {
  const std::string_view name(encoding, encodingLength);
  // Starts with all three amounts absent.
  auto diff = std::make_shared<TotalsDiff>();
  for (const auto& attribute : element.attributes()) {
    const auto value = WideValue(attribute.value(), name);
    // Empty values are skipped, so their amounts stay absent.
    if (!value.empty()) {
      if (XmlNameIs(attribute.name(), name, u"СтТовУчНалВсего"))
        diff->Total = Stod(value);
      else if (XmlNameIs(attribute.name(), name, u"СтТовБезНДСВсего"))
        diff->TotalWithVatExcluded = Stod(value);
    }
    // Read again with every attribute (the result does not change), so
    // that an element without attributes reads no VAT at all.
    ReadVat(element, name, *diff);
  }
  return diff;
}

}  // namespace core::zendra::content::old::part
