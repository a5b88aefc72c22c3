#include "core/content/old/part/act_item.h"

#include <string_view>

#include "core/content/xml/title_xml.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/core/utils/string/numbers.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

std::string Amount(double value) { return core::utils::string::DoubleToString(value, 2, false); }

}  // namespace

void ActItem::ToProto(Zendra::Api::Proto::Invoicing::WorkItem& message) const {
  if (!Name.empty()) message.set_name(Name);
  if (!Description.empty()) message.set_description(Description);
  if (!UnitCode.empty()) message.set_unitcode(UnitCode);
  if (!UnitName.empty()) message.set_unitname(UnitName);
  if (!AdditionalInfo.empty()) message.set_additionalinfo(AdditionalInfo);
  if (!utils::IsAbsentAmount(Price)) message.set_price(Amount(Price));
  if (!utils::IsAbsentAmount(Quantity)) message.set_quantity(Amount(Quantity));
  if (!utils::IsAbsentAmount(TotalWithVatExcluded)) message.set_totalwithvatexcluded(Amount(TotalWithVatExcluded));
  if (!utils::IsAbsentAmount(Vat)) message.set_vat(Amount(Vat));
  if (!utils::IsAbsentAmount(Total)) message.set_total(Amount(Total));
}

std::shared_ptr<ActItem> ReadActItem(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength) {
  const std::string_view source(encoding, encodingLength);
  static constexpr struct {
    std::u16string_view name;
    std::string ActItem::*text;
    double ActItem::*amount;
  } kAttributes[] = {
      {u"НаимРабот", &ActItem::Name, nullptr},
      {u"НаимЕдИзм", &ActItem::UnitName, nullptr},
      {u"ОКЕИ", &ActItem::UnitCode, nullptr},
      {u"Цена", nullptr, &ActItem::Price},
      {u"Количество", nullptr, &ActItem::Quantity},
      {u"СумБезНДС", nullptr, &ActItem::TotalWithVatExcluded},
      {u"СумНДС", nullptr, &ActItem::Vat},
      {u"СумУчНДС", nullptr, &ActItem::Total},
      {u"ИнфПолСтр", &ActItem::AdditionalInfo, nullptr},
  };
  auto item = std::make_shared<ActItem>();
  for (const auto& attribute : node.attributes()) {
    auto value = XmlValue(attribute.value(), source);
    if (value.empty()) continue;
    for (const auto& field : kAttributes) {
      if (!XmlNameIs(attribute.name(), source, field.name)) continue;
      if (field.text)
        (*item).*field.text = std::move(value);
      else
        (*item).*field.amount = core::utils::string::Stod(value);
      break;
    }
  }
  for (const auto& child : node.children()) {
    if (child.type() == pugi::node_element && XmlNameIs(child.name(), source, u"Описание"))
      item->Description = XmlText(child, source);
  }
  return item;
}

}  // namespace core::zendra::content::old::part
