/*
 * Gives a correction line its additional-info list, its reaction to a change in its before or
 * after values, and its proto output. OnItemChanged passes the changed field name to
 * RecomputeDifference under the Legacy rule, together with both value parts and both difference
 * parts. The differences are rewritten in place rather than returned.
 */
#include "core/content/old/part/invoice_correction_item.h"

#include "core/content/old/part/correction_differences.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

std::shared_ptr<StructedAdditionalInfo> InvoiceCorrectionItem::AddStructedAdditionalInfo() {
  return StructedAdditionalInfos.emplace_back(std::make_shared<StructedAdditionalInfo>());
}

void InvoiceCorrectionItem::OnItemChanged(const std::string& field) {
  // All four parts are dereferenced. They start non-null from the member initializers, so only a
  // caller that resets them breaks this.
  RecomputeDifference(field, *OriginalValues, *CorrectedValues, *AmountsInc, *AmountsDec, DifferenceRule::Legacy);
}

void InvoiceCorrectionItem::ToProto(Zendra::Api::Proto::Invoicing::InvoiceCorrectionItem& message) const {
  if (!Product.empty()) message.set_product(Product);
  for (const auto& info : StructedAdditionalInfos) info->ToProto(*message.add_additionalinfos());
  // mutable_ creates each sub-message, so all four appear in the output even when their parts hold
  // nothing.
  OriginalValues->ToProto(*message.mutable_originalvalues());
  CorrectedValues->ToProto(*message.mutable_correctedvalues());
  AmountsInc->ToProto(*message.mutable_amountsinc());
  AmountsDec->ToProto(*message.mutable_amountsdec());
}

}  // namespace core::zendra::content::old::part
