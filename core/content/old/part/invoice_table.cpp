/*
 * Moves an invoice table between the service's message and the struct. Lines are
 * ExtendedInvoiceItems held through shared pointers, and each total is a text whose presence bit
 * decides whether ToProto writes it. The double setters format the amount and pass it to the text
 * setters, so the bit is set the same way.
 */
#include "core/content/old/part/invoice_table.h"

#include "core/content/old/part/extended_invoice_item.h"
#include "foundation/core/utils/string/conversions.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

using core::utils::string::DoubleToString;

}  // namespace

void InvoiceTable::FromProto(const Zendra::Api::Proto::Invoicing::InvoiceTable& message, InvoiceTable& table) {
  // Lines are appended to those already held, so calling FromProto twice on one table doubles its
  // lines.
  for (const auto& item : message.items()) ExtendedInvoiceItem::FromProto(item, *table.AddItem());
  if (message.has_totalwithvatexcluded()) table.SetTotalWithVatExcluded(message.totalwithvatexcluded());
  if (message.has_vat()) table.SetVat(message.vat());
  if (message.has_total()) table.SetTotal(message.total());
  if (message.has_totalnet()) table.SetTotalNet(message.totalnet());
}

void InvoiceTable::ToProto(Zendra::Api::Proto::Invoicing::InvoiceTable& message) const {
  if (presence & kTotalWithVatExcluded) message.set_totalwithvatexcluded(TotalWithVatExcluded);
  if (presence & kVat) message.set_vat(Vat);
  if (presence & kTotal) message.set_total(Total);
  if (presence & kTotalNet) message.set_totalnet(TotalNet);
  // Lines are written in their stored order, after the totals.
  for (const auto& item : Items) item->ToProto(*message.add_items());
}

void InvoiceTable::SetTotalWithVatExcluded(double value) { SetTotalWithVatExcluded(DoubleToString(value, 2, true)); }

void InvoiceTable::SetVat(double value) { SetVat(DoubleToString(value, 2, true)); }

void InvoiceTable::SetTotal(double value) { SetTotal(DoubleToString(value, 2, true)); }

// Eleven decimals with trailing zeros dropped: 0.5 stores "0.5".
void InvoiceTable::SetTotalNet(double value) { SetTotalNet(DoubleToString(value, 11, false)); }

std::shared_ptr<ExtendedInvoiceItem> InvoiceTable::AddItem() {
  // The line is shared between the table and the caller, who fills it in place.
  return Items.emplace_back(std::make_shared<ExtendedInvoiceItem>());
}

}  // namespace core::zendra::content::old::part
