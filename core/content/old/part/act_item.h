#pragma once

// One work of an act seller title.

#include <cstddef>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "core/content/old/utils/publishing.h"

namespace Zendra::Api::Proto::Invoicing {
class WorkItem;
}

namespace core::zendra::content::old::part {

// Amounts are absent (kAbsentAmount) until given; an empty text is an absent one.
struct ActItem {
  double& GetVat() { return Vat; }
  double& GetTotal() { return Total; }
  double& GetTotalWithVatExcluded() { return TotalWithVatExcluded; }
  double& GetPrice() { return Price; }
  double& GetQuantity() { return Quantity; }
  std::string& GetName() { return Name; }
  std::string& GetDescription() { return Description; }
  std::string& GetUnitName() { return UnitName; }
  std::string& GetUnitCode() { return UnitCode; }
  std::string& GetAdditionalInfo() { return AdditionalInfo; }
  std::string& GetExternalCode() { return ExternalCode; }

  // The non-empty texts and the present amounts (the quantity too) with two
  // decimals, trailing zeros removed. The external code is never sent.
  void ToProto(Zendra::Api::Proto::Invoicing::WorkItem& message) const;

  double Vat = utils::kAbsentAmount;
  double Total = utils::kAbsentAmount;
  double TotalWithVatExcluded = utils::kAbsentAmount;
  double Price = utils::kAbsentAmount;
  double Quantity = utils::kAbsentAmount;
  std::string Name;
  std::string Description;
  std::string UnitName;
  std::string UnitCode;
  std::string AdditionalInfo;
  std::string ExternalCode;
};

// A new item from one "Работа" element: its non-empty attributes (the
// amounts parsed as numbers, whose errors propagate) and the text of its last
// "Описание" child.
std::shared_ptr<ActItem> ReadActItem(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength);

}  // namespace core::zendra::content::old::part
