#include "core/content/old/part/torg12_commons.h"

#include <string_view>

#include "core/content/old/part/torg_item.h"

namespace core::zendra::content::old::part {

void Torg12Commons::OnPublished(const std::string& field, double value) {
  // Compared as views: the length decides most names at once.
  const std::string_view name(field);
  if (name == "total")
    TotalSum += value;
  else if (name == "parcelsQuantity")
    TotalParcelsQuantity = AddParcels(TotalParcelsQuantity, value);
  else if (name == "grossQuantity")
    TotalGrossQuantity += value;
  else if (name == "quantity")
    TotalQuantity += value;
}

}  // namespace core::zendra::content::old::part
