/*
 * Converts a correction table line to and from its proto message and recomputes its differences.
 * When one of its value parts reports a change through OnItemChanged, the line applies the
 * Extended rule of RecomputeDifference. The result goes into its own increase and decrease parts.
 */
#include "core/content/old/part/extended_invoice_correction_item.h"

#include "core/content/old/part/correction_differences.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

std::shared_ptr<StructedAdditionalInfo> ExtendedInvoiceCorrectionItem::AddStructedAdditionalInfo() {
  return StructedAdditionalInfos.emplace_back(std::make_shared<StructedAdditionalInfo>());
}

void ExtendedInvoiceCorrectionItem::OnItemChanged(const std::string& field) {
  // The differences are written straight into the fields rather than through the setters, so
  // AmountsWrittenByHand does not move.
  RecomputeDifference(field, *OriginalValues, *CorrectedValues, *AmountsInc, *AmountsDec, DifferenceRule::Extended);
}

void ExtendedInvoiceCorrectionItem::FromProto(
    const Zendra::Api::Proto::Invoicing::ExtendedInvoiceCorrectionItem& message, ExtendedInvoiceCorrectionItem& item) {
  // Product and accounts are copied unconditionally, so a field the message lacks becomes the
  // message's default text.
  item.Product = message.product();
  if (message.has_originalvalues()) ItemFields::FromProto(message.originalvalues(), *item.OriginalValues);
  if (message.has_correctedvalues()) ItemFields::FromProto(message.correctedvalues(), *item.CorrectedValues);
  // AmountsDiff::FromProto moves AmountsWrittenByHand for each amount present. Totals that follow
  // this line therefore recompute at their next change.
  if (message.has_amountsinc()) AmountsDiff::FromProto(message.amountsinc(), *item.AmountsInc);
  if (message.has_amountsdec()) AmountsDiff::FromProto(message.amountsdec(), *item.AmountsDec);
  item.ItemAccountCredit = message.itemaccountcredit();
  item.ItemAccountDebit = message.itemaccountdebit();
  // Infos are appended after any this item already holds.
  for (const auto& info : message.additionalinfos())
    StructedAdditionalInfo::FromProto(info, *item.AddStructedAdditionalInfo());
}

void ExtendedInvoiceCorrectionItem::ToProto(
    Zendra::Api::Proto::Invoicing::ExtendedInvoiceCorrectionItem& message) const {
  if (!Product.empty()) message.set_product(Product);
  // Both value parts are always written, even when they hold nothing.
  OriginalValues->ToProto(*message.mutable_originalvalues());
  CorrectedValues->ToProto(*message.mutable_correctedvalues());
  if (!AmountsInc->IsEmpty()) AmountsInc->ToProto(*message.mutable_amountsinc());
  if (!AmountsDec->IsEmpty()) AmountsDec->ToProto(*message.mutable_amountsdec());
  if (!ItemAccountCredit.empty()) message.set_itemaccountcredit(ItemAccountCredit);
  if (!ItemAccountDebit.empty()) message.set_itemaccountdebit(ItemAccountDebit);
  for (const auto& info : StructedAdditionalInfos) info->ToProto(*message.add_additionalinfos());
}

}  // namespace core::zendra::content::old::part
