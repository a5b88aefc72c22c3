#include "core/content/old/part/torg12_totals.h"

#include "core/content/old/part/torg_item.h"

namespace core::zendra::content::old::part {

void Torg12Totals::OnPublished(const std::string& field, double value) {
  if (ManualInitialization) return;
  if (field == "total")
    Total += value;
  else if (field == "parcelsQuantity")
    ParcelsQuantity = AddParcels(ParcelsQuantity, value);
  else if (field == "vat")
    Vat += value;
  else if (field == "totalWithVatExcluded")
    TotalWithVatExcluded += value;
  else if (field == "grossQuantity")
    GrossQuantity += value;
  else if (field == "quantity")
    Quantity += value;
}

}  // namespace core::zendra::content::old::part
