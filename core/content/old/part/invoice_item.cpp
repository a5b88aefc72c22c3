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

std::string AmountText(double value) { return string::DoubleToString(value, 2, true); }

}  // namespace

std::shared_ptr<InvoiceItem> InvoiceItem::FromXml(const pugi::xml_node& element, const char* encoding,
                                                  std::size_t encodingLength) {
  const std::string_view source(encoding, encodingLength);
  auto item = std::make_shared<InvoiceItem>();
  // Each name is converted once, into room reused from name to name, and
  // then compared with every name the reader knows.
  std::u16string nameRoom, textRoom;

  for (const auto& attribute : element.attributes()) {
    auto value = XmlValue(attribute.value(), source);
    if (value.empty()) continue;
    const auto name = XmlName(attribute.name(), source, nameRoom);
    if (name == u"НаимТов") {
      item->Product = std::move(value);
    } else if (name == u"ОКЕИ_Тов") {
      item->UnitCode = std::move(value);
    } else if (name == u"КолТов") {
      item->Quantity = std::move(value);
    } else if (name == u"ЦенаТов") {
      item->Price = std::move(value);
    } else if (name == u"ИнфПолСтр") {
      const auto info = item->AddStructedAdditionalInfo();
      info->Key.assign(1, '0');  // GCC 12 warns falsely (-Wrestrict) on = "0"
      info->Value = std::move(value);
    } else if (name == u"СтТовУчНал") {
      item->Total = string::Stod(value);
    } else if (name == u"СтТовБезНДС") {
      item->TotalWithVatExcluded = string::Stod(value);
    } else if (name == u"НалСт") {
      item->TaxRate = utils::ParseTaxRate(value);
    }
  }

  for (const auto& child : element.children()) {
    if (child.type() != pugi::node_element) continue;
    const auto name = XmlName(child.name(), source, nameRoom);
    if (name == u"Акциз") {
      // The amount or the "no excise" element, whichever it holds: its text
      // is kept as written.
      if (const auto amount = child.first_child()) item->Excise = XmlText(amount, source);
    } else if (name == u"КодПроисх") {
      item->CountriesOfOrigin.push_back(XmlText(child, source));
    } else if (name == u"НомерТД") {
      item->CustomsDeclarationNumbers.push_back(XmlText(child, source));
    } else if (name == u"НалСт") {
      for (const auto& attribute : child.attributes()) {
        if (XmlNameIs(attribute.name(), source, u"НалСтВел"))
          item->TaxRate = utils::ParseTaxRate(XmlValue(attribute.value(), source));
      }
    } else if (name == u"СумНал") {
      const auto amount = child.first_child();
      if (!amount) continue;
      const auto text = XmlName(amount.first_child().value(), source, textRoom);
      if (XmlName(amount.name(), source, nameRoom) == u"СумНДС" && !text.empty())
        item->Vat = string::Stod(text);
      else
        item->Vat = utils::kAbsentAmount;
    } else if (name == u"ИнфПолСтр") {
      ReadStructedAdditionalInfo(child, encoding, encodingLength, *item->AddStructedAdditionalInfo());
    }
  }
  return item;
}

void InvoiceItem::ToProto(Zendra::Api::Proto::Invoicing::InvoiceItem& message) const {
  namespace invoicing = Zendra::Api::Proto::Invoicing;
  if (!Product.empty()) message.set_product(Product);
  if (!UnitCode.empty()) message.set_unitcode(UnitCode);
  if (!Excise.empty() && Excise != utils::kNoExciseMarker) message.set_excise(Excise);
  if (!Quantity.empty()) message.set_quantity(Quantity);
  if (!Price.empty()) message.set_price(Price);
  if (!utils::IsAbsentAmount(Total)) message.set_total(AmountText(Total));
  if (!utils::IsAbsentAmount(TotalWithVatExcluded)) message.set_totalwithvatexcluded(AmountText(TotalWithVatExcluded));
  if (!utils::IsAbsentAmount(Vat)) message.set_vat(AmountText(Vat));

  if (CustomsDeclarationNumbers.size() != CountriesOfOrigin.size())
    throw std::invalid_argument("Неверные размеры массивов CountryCode и DeclarationNumber.");
  for (std::size_t at = 0; at < CountriesOfOrigin.size(); ++at) {
    auto& declaration = *message.add_customsdeclarations();
    declaration.set_countrycode(CountriesOfOrigin[at]);
    declaration.set_declarationnumber(CustomsDeclarationNumbers[at]);
  }

  message.set_taxrate(ToClosedEnum<invoicing::TaxRate>(TaxRate, invoicing::TaxRate_IsValid));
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
  CustomsDeclarationNumbers = core::utils::string::Split(text, ",");
}

void InvoiceItem::SetCountriesOfOrigin(const std::string& text) {
  CountriesOfOrigin = core::utils::string::Split(text, ",");
}

std::shared_ptr<StructedAdditionalInfo> InvoiceItem::AddStructedAdditionalInfo() {
  return StructedAdditionalInfos.emplace_back(std::make_shared<StructedAdditionalInfo>());
}

}  // namespace core::zendra::content::old::part
