/*
 * Converts an ActItem to its WorkItem message and reads one from an XML node. ToProto skips empty
 * texts and amounts judged absent, and writes the rest with two decimals. ReadActItem looks up
 * each attribute name in kNames and uses its index to choose an entry in kAttributes. That entry's
 * member pointer receives either the text itself or the text converted to a number. The
 * description comes from a child element rather than an attribute.
 */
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
  // Amounts for which utils::IsAbsentAmount holds stay unset, so an item without a price sends no
  // price field.
  if (!utils::IsAbsentAmount(Price)) message.set_price(Amount(Price));
  if (!utils::IsAbsentAmount(Quantity)) message.set_quantity(Amount(Quantity));
  if (!utils::IsAbsentAmount(TotalWithVatExcluded)) message.set_totalwithvatexcluded(Amount(TotalWithVatExcluded));
  if (!utils::IsAbsentAmount(Vat)) message.set_vat(Amount(Vat));
  if (!utils::IsAbsentAmount(Total)) message.set_total(Amount(Total));
}

std::shared_ptr<ActItem> ReadActItem(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength) {
  const std::string_view source(encoding, encodingLength);
  // Texts and amounts in the order of the names below.
  static constexpr struct {
    std::string ActItem::*text;
    double ActItem::*amount;
  } kAttributes[] = {
      {&ActItem::Name, nullptr},
      {&ActItem::UnitName, nullptr},
      {&ActItem::UnitCode, nullptr},
      {nullptr, &ActItem::Price},
      {nullptr, &ActItem::Quantity},
      {nullptr, &ActItem::TotalWithVatExcluded},
      {nullptr, &ActItem::Vat},
      {nullptr, &ActItem::Total},
      {&ActItem::AdditionalInfo, nullptr},
  };
  static const XmlNameList kNames = {u"НаимРабот", u"НаимЕдИзм", u"ОКЕИ",     u"Цена",     u"Количество",
                                     u"СумБезНДС", u"СумНДС",    u"СумУчНДС", u"ИнфПолСтр"};
  auto item = std::make_shared<ActItem>();
  for (const auto& attribute : node.attributes()) {
    auto value = XmlValue(attribute.value(), source);
    // An empty attribute value leaves the member at its default.
    if (value.empty()) continue;
    // Unknown attribute names give npos and are ignored. A repeated name overwrites the earlier
    // value.
    const std::size_t at = kNames.FindEach(attribute.name(), source);
    if (at == XmlNameList::npos) continue;
    const auto& field = kAttributes[at];
    if (field.text)
      (*item).*field.text = std::move(value);
    else
      (*item).*field.amount = XmlNumber(value);
  }
  for (const auto& child : node.children()) {
    // Only element children with the description name are read; if several exist, the last one
    // wins.
    if (child.type() == pugi::node_element && XmlNameIs(child.name(), source, u"Описание"))
      item->Description = XmlText(child, source);
  }
  return item;
}

}  // namespace core::zendra::content::old::part
