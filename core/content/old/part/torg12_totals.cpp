#include "core/content/old/part/torg12_totals.h"

#include "core/content/old/part/torg_item.h"

namespace core::zendra::content::old::part {

void Torg12Totals::OnPublished(const std::string& field, double value) {
  if (TorgAmount amount; TorgAmountNamed(field, amount)) Add(amount, value);
}

void Torg12Totals::Add(TorgAmount amount, double difference) {
  if (ManualInitialization) return;
  switch (amount) {
    case TorgAmount::Total:
      Total += difference;
      break;
    case TorgAmount::ParcelsQuantity:
      ParcelsQuantity = AddParcels(ParcelsQuantity, difference);
      break;
    case TorgAmount::Vat:
      Vat += difference;
      break;
    case TorgAmount::TotalWithVatExcluded:
      TotalWithVatExcluded += difference;
      break;
    case TorgAmount::GrossQuantity:
      GrossQuantity += difference;
      break;
    case TorgAmount::Quantity:
      Quantity += difference;
      break;
  }
}

}  // namespace core::zendra::content::old::part
