#include "core/content/old/part/torg12_commons.h"

#include "core/content/old/part/torg_item.h"

namespace core::zendra::content::old::part {

void Torg12Commons::OnPublished(const std::string& field, double value) {
  if (field == "total")
    TotalSum += value;
  else if (field == "parcelsQuantity")
    TotalParcelsQuantity = AddParcels(TotalParcelsQuantity, value);
  else if (field == "grossQuantity")
    TotalGrossQuantity += value;
  else if (field == "quantity")
    TotalQuantity += value;
}

}  // namespace core::zendra::content::old::part
