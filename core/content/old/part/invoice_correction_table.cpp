/*
 * Keeps the totals of a correction table in step with its lines. AddItem wires each new line so
 * that a change to its before or after values first updates the line's own differences. It then
 * reaches a CorrectionTotals follower, which calls OnLineChanged with the line's index.
 * OnItemChanged instead recomputes a total from all lines. ManualInitialization gates both the
 * wiring and the updates. FromProto builds lines through AddItem, so lines read from a message are
 * wired when the flag is false.
 */
#include "core/content/old/part/invoice_correction_table.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

std::shared_ptr<ExtendedInvoiceCorrectionItem> InvoiceCorrectionTable::AddItem() {
  // Taken first, so that an unowned table fails before it changes.
  std::shared_ptr<InvoiceCorrectionTable> self;
  if (!ManualInitialization) self = shared_from_this();
  auto item = Items.emplace_back(std::make_shared<ExtendedInvoiceCorrectionItem>());
  // Runs in both modes, so CorrectionTotals counts manually added lines too, and it runs before
  // any subscription.
  totals_.Appended(Items.size());
  if (self) {
    // Each value part calls the line before the table, so the table sums
    // differences that already reflect the change.
    item->OriginalValues->Subscribe(item);
    item->CorrectedValues->Subscribe(item);
    // The index is the new line's position: the third line added gets 2.
    const auto follower = totals_.Follow(self, item.get(), Items.size() - 1);
    item->OriginalValues->Subscribe(follower);
    item->CorrectedValues->Subscribe(follower);
  }
  return item;
}

void InvoiceCorrectionTable::OnItemChanged(const std::string& field) {
  if (ManualInitialization) return;
  totals_.Recompute(field, Items, *TotalsInc, *TotalsDec);
}

void InvoiceCorrectionTable::OnLineChanged(std::size_t index, const void* line, const std::string& field) {
  // In manual mode the change is handed to Forget rather than simply dropped.
  if (ManualInitialization) return totals_.Forget(field);
  totals_.Apply(field, index, line, Items, *TotalsInc, *TotalsDec);
}

void InvoiceCorrectionTable::FromProto(const Zendra::Api::Proto::Invoicing::InvoiceCorrectionTable& message,
                                       InvoiceCorrectionTable& table) {
  // Totals are copied before any line is added. An unowned, non-manual table therefore throws on
  // its first line only after its totals have changed.
  if (message.has_totalsdec()) TotalsDiff::FromProto(message.totalsdec(), *table.TotalsDec);
  if (message.has_totalsinc()) TotalsDiff::FromProto(message.totalsinc(), *table.TotalsInc);
  for (const auto& item : message.items()) ExtendedInvoiceCorrectionItem::FromProto(item, *table.AddItem());
}

void InvoiceCorrectionTable::ToProto(Zendra::Api::Proto::Invoicing::InvoiceCorrectionTable& message) const {
  // An empty totals part leaves its message field unset.
  if (!TotalsDec->IsEmpty()) TotalsDec->ToProto(*message.mutable_totalsdec());
  if (!TotalsInc->IsEmpty()) TotalsInc->ToProto(*message.mutable_totalsinc());
  for (const auto& item : Items) item->ToProto(*message.add_items());
}

}  // namespace core::zendra::content::old::part
