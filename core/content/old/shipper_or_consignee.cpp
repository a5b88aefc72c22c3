/*
 * Builds a shipper or consignee from its XML element. ReadShipperOrConsignee walks the element's
 * children, takes the organization's name from the name group and its address from the address
 * element, and leaves SameAsSellerOrBuyer false.
 */
#include "core/content/old/shipper_or_consignee.h"

#include <string>
#include <string_view>

#include "core/content/xml/common_readers.h"
#include "core/content/xml/title_xml.h"

namespace core::zendra::content::old::part {

namespace {

// A sole proprietor's name parts, appended to what the name holds with one
// blank between parts; empty parts are left out.
void AppendSoleProprietorName(const pugi::xml_node& node, std::string_view encoding, std::string& name) {
  // Repeated attributes overwrite, so the last surname, first name or patronymic wins.
  std::string surname, firstName, patronymic;
  for (const auto& attribute : node.attributes()) {
    if (XmlNameIs(attribute.name(), encoding, u"Фамилия"))
      surname = XmlValue(attribute.value(), encoding);
    else if (XmlNameIs(attribute.name(), encoding, u"Имя"))
      firstName = XmlValue(attribute.value(), encoding);
    else if (XmlNameIs(attribute.name(), encoding, u"Отчество"))
      patronymic = XmlValue(attribute.value(), encoding);
  }
  // The surname goes on with no blank before it; each later part gets a blank only when the name
  // already has text. Starting from an empty name with surname empty, first name B and patronymic
  // C, the result is "B C"; with surname A only, it is "A".
  name += surname;
  for (const auto* part : {&firstName, &patronymic}) {
    if (part->empty()) continue;
    if (!name.empty()) name += ' ';
    name += *part;
  }
}

}  // namespace

std::shared_ptr<ShipperOrConsignee> ReadShipperOrConsignee(const pugi::xml_node& node, const char* encoding,
                                                           std::size_t encodingLength) {
  const std::string_view source(encoding, encodingLength);
  auto result = std::make_shared<ShipperOrConsignee>();
  auto& organization = *result->OrganizationInfo;
  for (const auto& child : node.children()) {
    if (XmlElementIs(child, source, u"НаимГОП")) {
      for (const auto& name : child.children()) {
        if (XmlElementIs(name, source, u"НаимОрг")) {
          // A later name element replaces the name and a later ФИОИП appends to it; once set, the
          // sole-proprietor flag stays set.
          organization.Name = XmlText(name, source);
        } else if (XmlElementIs(name, source, u"ФИОИП")) {
          organization.IsSoleProprietor = true;
          AppendSoleProprietorName(name, source, organization.Name);
        }
      }
    } else if (XmlElementIs(child, source, u"Адрес")) {
      // With several address elements, the last one read wins.
      organization.Address = ReadAddress(child, encoding, encodingLength);
    }
  }
  return result;
}

}  // namespace core::zendra::content::old::part
