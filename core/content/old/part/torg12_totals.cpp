/*
 * Adds a published difference to the total its name stands for; other names are ignored.
 */
#include "core/content/old/part/torg12_totals.h"

namespace core::zendra::content::old::part {

void Torg12Totals::OnPublished(const std::string& field, double value) {
  if (TorgAmount amount; TorgAmountNamed(field, amount)) Add(amount, value);
}

}  // namespace core::zendra::content::old::part
