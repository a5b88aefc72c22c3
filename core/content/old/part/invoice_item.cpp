/*
 * Reads one goods line of an older-format invoice from its XML element and writes it into the
 * service's invoice message. FromXml walks the element's attributes first and then its element
 * children, matching each name against fixed name lists in the source encoding and converting
 * values to UTF-8. Amounts become doubles, with utils::kAbsentAmount meaning absent. The setters
 * let other code fill the same fields from texts or doubles, and ToProto writes only what is
 * present. The countries and the declaration numbers are parallel vectors that must stay equal in
 * length for ToProto to succeed.
 */
#include "core/content/old/part/invoice_item.h"

#include <stdexcept>
#include <string_view>

#include <pugixml.hpp>

#include "core/content/closed_enum.h"
#include "core/content/common/additional_info.h"
#include "core/content/old/utils/item_texts.h"
#include "core/content/xml/common_readers.h"
#include "core/content/xml/title_xml.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"
#include "foundation/core/utils/string/split.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

namespace string = core::utils::string;

// Two decimals kept, as SetPrice writes them: 12.5 gives "12.50".
std::string AmountText(double value) { return string::DoubleToString(value, 2, true); }

}  // namespace

std::shared_ptr<InvoiceItem> InvoiceItem::FromXml(const pugi::xml_node& element, const char* encoding,
                                                  std::size_t encodingLength) {
  const std::string_view source(encoding, encodingLength);
  auto item = std::make_shared<InvoiceItem>();
  // An invoice has thousands of lines: names are matched without being
  // converted.
  enum Attribute { kProduct, kUnitCode, kQuantity, kPrice, kInfo, kTotal, kTotalWithVatExcluded, kTaxRate };
  // Find's result is compared with the enumerators, so each name must stay at the position of its
  // enumerator; a result that matches no case does nothing.
  static const XmlNameList kAttributes = {u"НаимТов",   u"ОКЕИ_Тов",   u"КолТов",      u"ЦенаТов",
                                          u"ИнфПолСтр", u"СтТовУчНал", u"СтТовБезНДС", u"НалСт"};
  enum Child { kExcise, kCountryOfOrigin, kDeclarationNumber, kTaxRateElement, kVat, kInfoElement };
  static const XmlNameList kChildren = {u"Акциз", u"КодПроисх", u"НомерТД", u"НалСт", u"СумНал", u"ИнфПолСтр"};
  // Scratch buffers for XmlName, reused by every child. The views it returns may point into them,
  // so the VAT text and the amount's name each need their own buffer.
  std::u16string textRoom, nameRoom;

  for (const auto& attribute : element.attributes()) {
    auto value = XmlValue(attribute.value(), source);
    // An empty attribute leaves its field at the default, so an empty total stays kAbsentAmount.
    if (value.empty()) continue;
    switch (kAttributes.Find(attribute.name(), source)) {
      case kProduct:
        item->Product = std::move(value);
        break;
      case kUnitCode:
        item->UnitCode = std::move(value);
        break;
      case kQuantity:
        item->Quantity = std::move(value);
        break;
      case kPrice:
        item->Price = std::move(value);
        break;
      // Each info attribute appends a new pair with the key "0" rather than filling an existing
      // one.
      case kInfo: {
        const auto info = item->AddStructedAdditionalInfo();
        info->Key.assign(1, '0');  // GCC 12 warns falsely (-Wrestrict) on = "0"
        info->Value = std::move(value);
        break;
      }
      case kTotal:
        item->Total = XmlNumber(value);
        break;
      case kTotalWithVatExcluded:
        item->TotalWithVatExcluded = XmlNumber(value);
        break;
      // The НалСт child also sets TaxRate. Children are read after attributes, so when both are
      // present the child's value wins.
      case kTaxRate:
        item->TaxRate = utils::ParseTaxRate(value);
        break;
    }
  }

  for (const auto& child : element.children()) {
    if (child.type() != pugi::node_element) continue;
    // Text and comment nodes were skipped above, so only element names reach the match.
    switch (kChildren.Find(child.name(), source)) {
      case kExcise:
        // The amount or the "no excise" element, whichever it holds: its
        // text is kept as written.
        if (const auto amount = child.first_child()) item->Excise = XmlText(amount, source);
        break;
      // Countries and declaration numbers are appended one per element in document order; ToProto
      // pairs them by index.
      case kCountryOfOrigin:
        item->CountriesOfOrigin.push_back(XmlText(child, source));
        break;
      case kDeclarationNumber:
        item->CustomsDeclarationNumbers.push_back(XmlText(child, source));
        break;
      case kTaxRateElement:
        // Only the НалСтВел attribute is read; if it repeats, the last one wins.
        for (const auto& attribute : child.attributes()) {
          if (XmlNameIs(attribute.name(), source, u"НалСтВел"))
            item->TaxRate = utils::ParseTaxRate(XmlValue(attribute.value(), source));
        }
        break;
      // Only a СумНДС first element with non-empty text gives a number. Any other first element,
      // or an empty text, stores kAbsentAmount, overwriting an earlier value. For example,
      // <СумНал><СумНДС>20.00</СумНДС></СумНал> gives 20.0.
      case kVat: {
        const auto amount = child.first_child();
        if (!amount) break;
        const auto text = XmlName(amount.first_child().value(), source, textRoom);
        if (XmlName(amount.name(), source, nameRoom) == u"СумНДС" && !text.empty())
          item->Vat = string::Stod(text);
        else
          item->Vat = utils::kAbsentAmount;
        break;
      }
      case kInfoElement:
        // Each element-form info appends its own pair, after any pairs made from attributes.
        ReadStructedAdditionalInfo(child, encoding, encodingLength, *item->AddStructedAdditionalInfo());
        break;
    }
  }
  return item;
}

void InvoiceItem::ToProto(Zendra::Api::Proto::Invoicing::InvoiceItem& message) const {
  namespace invoicing = Zendra::Api::Proto::Invoicing;
  if (!Product.empty()) message.set_product(Product);
  if (!UnitCode.empty()) message.set_unitcode(UnitCode);
  // Only an exact match with the marker is left out. FromXml keeps the excise text as written, so
  // the marker can be stored here.
  if (!Excise.empty() && Excise != utils::kNoExciseMarker) message.set_excise(Excise);
  if (!Quantity.empty()) message.set_quantity(Quantity);
  if (!Price.empty()) message.set_price(Price);
  // Written with two decimals: a Total of 1234.5 is sent as "1234.50".
  if (!utils::IsAbsentAmount(Total)) message.set_total(AmountText(Total));
  if (!utils::IsAbsentAmount(TotalWithVatExcluded)) message.set_totalwithvatexcluded(AmountText(TotalWithVatExcluded));
  if (!utils::IsAbsentAmount(Vat)) message.set_vat(AmountText(Vat));

  // Two countries with one declaration number throw here.
  if (CustomsDeclarationNumbers.size() != CountriesOfOrigin.size())
    throw std::invalid_argument("Неверные размеры массивов CountryCode и DeclarationNumber.");
  // The i-th country and the i-th number form one declaration.
  for (std::size_t at = 0; at < CountriesOfOrigin.size(); ++at) {
    auto& declaration = *message.add_customsdeclarations();
    declaration.set_countrycode(CountriesOfOrigin[at]);
    declaration.set_declarationnumber(CustomsDeclarationNumbers[at]);
  }

  // The tax rate is always written, even 0 (NoVat), after being checked against the message's enum
  // by TaxRate_IsValid.
  message.set_taxrate(ToClosedEnum<invoicing::TaxRate>(TaxRate, invoicing::TaxRate_IsValid));
  // Each pair is written in the order it was added.
  for (const auto& info : StructedAdditionalInfos) info->ToProto(*message.add_additionalinfos());
}

void InvoiceItem::SetExcise(std::string text) {
  Excise = utils::ClearNoValueMarker(std::move(text), utils::kNoExciseMarker);
}

void InvoiceItem::SetQuantity(double value) { Quantity = core::utils::string::DoubleToString(value, 3, false); }

void InvoiceItem::SetPrice(double value) { Price = core::utils::string::DoubleToString(value, 2, true); }

void InvoiceItem::SetVat(const std::string& text) { Vat = core::utils::string::Stod(text); }

void InvoiceItem::SetTotal(const std::string& text) { Total = core::utils::string::Stod(text); }

void InvoiceItem::SetTotalWithVatExcluded(const std::string& text) {
  TotalWithVatExcluded = core::utils::string::Stod(text);
}

void InvoiceItem::SetCustomsDeclarationNumbers(const std::string& text) {
  // This and SetCountriesOfOrigin are set separately; setting only one can leave the counts
  // unequal, and then ToProto throws.
  CustomsDeclarationNumbers = core::utils::string::Split(text, ",");
}

void InvoiceItem::SetCountriesOfOrigin(const std::string& text) {
  CountriesOfOrigin = core::utils::string::Split(text, ",");
}

std::shared_ptr<StructedAdditionalInfo> InvoiceItem::AddStructedAdditionalInfo() {
  // The pointer is shared between the vector and the caller, so the caller fills the pair in
  // place.
  return StructedAdditionalInfos.emplace_back(std::make_shared<StructedAdditionalInfo>());
}

}  // namespace core::zendra::content::old::part
