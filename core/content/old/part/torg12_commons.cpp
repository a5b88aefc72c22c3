#include "core/content/old/part/torg12_commons.h"

#include "core/content/old/part/torg_item.h"

namespace core::zendra::content::old::part {

void Torg12Commons::OnPublished(const std::string& field, double value) {
  if (TorgAmount amount; TorgAmountNamed(field, amount)) Add(amount, value);
}

void Torg12Commons::Add(TorgAmount amount, double difference) {
  switch (amount) {
    case TorgAmount::Total:
      TotalSum += difference;
      break;
    case TorgAmount::ParcelsQuantity:
      TotalParcelsQuantity = AddParcels(TotalParcelsQuantity, difference);
      break;
    case TorgAmount::GrossQuantity:
      TotalGrossQuantity += difference;
      break;
    case TorgAmount::Quantity:
      TotalQuantity += difference;
      break;
    case TorgAmount::TotalWithVatExcluded:
    case TorgAmount::Vat:
      break;
  }
}

}  // namespace core::zendra::content::old::part
