/*
 * Adds each amount a goods line publishes, chosen by field name, to the waybill's sums.
 */
#include "core/content/old/part/torg12_commons.h"

namespace core::zendra::content::old::part {

void Torg12Commons::OnPublished(const std::string& field, double value) {
  if (TorgAmount amount; TorgAmountNamed(field, amount)) Add(amount, value);
}

}  // namespace core::zendra::content::old::part
