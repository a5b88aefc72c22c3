#pragma once

#include <cstddef>
#include <memory>

#include <pugixml.hpp>

#include "core/content/common/organization_info.h"

namespace core::zendra::content::old::part {

// The shipper or the consignee of an invoice.
struct ShipperOrConsignee {
  std::shared_ptr<part::OrganizationInfo> OrganizationInfo = std::make_shared<part::OrganizationInfo>();
  // The invoice says the shipper is the seller itself.
  bool SameAsSellerOrBuyer = false;
};

// A new shipper or consignee from its element ("ГрузОтпр" inside "ГрузОт", or
// "ГрузПолуч"): the organization's name from "НаимГОП" ("НаимОрг", or a sole
// proprietor's "ФИОИП" appended to it) and its address from "Адрес". The
// flag is left false.
std::shared_ptr<ShipperOrConsignee> ReadShipperOrConsignee(const pugi::xml_node& node, const char* encoding,
                                                           std::size_t encodingLength);

}  // namespace core::zendra::content::old::part
