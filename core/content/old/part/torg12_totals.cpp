#include "core/content/old/part/torg12_totals.h"

#include <string_view>

#include "core/content/old/part/torg_item.h"

namespace core::zendra::content::old::part {

void Torg12Totals::OnPublished(const std::string& field, double value) {
  // Compared as views: the length decides most names at once.
  const std::string_view name(field);
  if (ManualInitialization) return;
  if (name == "total")
    Total += value;
  else if (name == "parcelsQuantity")
    ParcelsQuantity = AddParcels(ParcelsQuantity, value);
  else if (name == "vat")
    Vat += value;
  else if (name == "totalWithVatExcluded")
    TotalWithVatExcluded += value;
  else if (name == "grossQuantity")
    GrossQuantity += value;
  else if (name == "quantity")
    Quantity += value;
}

}  // namespace core::zendra::content::old::part
