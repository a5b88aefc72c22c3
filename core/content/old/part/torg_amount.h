#pragma once

// The amounts of a goods line that the summaries of its waybill follow, and
// the names they are published under.

#include <cstdint>
#include <string_view>

namespace core::zendra::content::old::part {

enum class TorgAmount { GrossQuantity, Quantity, Total, TotalWithVatExcluded, Vat, ParcelsQuantity };

// The amount published as `name`; false for a name that is none of them.
inline bool TorgAmountNamed(std::string_view name, TorgAmount& amount) {
  // The length decides most names at once.
  if (name == "total")
    amount = TorgAmount::Total;
  else if (name == "parcelsQuantity")
    amount = TorgAmount::ParcelsQuantity;
  else if (name == "vat")
    amount = TorgAmount::Vat;
  else if (name == "totalWithVatExcluded")
    amount = TorgAmount::TotalWithVatExcluded;
  else if (name == "grossQuantity")
    amount = TorgAmount::GrossQuantity;
  else if (name == "quantity")
    amount = TorgAmount::Quantity;
  else
    return false;
  return true;
}

// A parcel count plus a published difference truncated toward zero, summed
// in 64 bits and clamped to the 32-bit range; a NaN difference adds nothing.
std::int32_t AddParcels(std::int32_t sum, double difference);

}  // namespace core::zendra::content::old::part
