/*
 * Copies a correction's event content to and from its proto message. Each correction base converts
 * itself. FromProto appends new bases after any already held, and the setters record presence bits
 * for ToProto.
 */
#include "core/content/old/part/event_content.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

std::shared_ptr<CorrectionBase> EventContent::AddCorrectionBase() {
  return CorrectionBases.emplace_back(std::make_shared<CorrectionBase>());
}

bool EventContent::IsEmpty() const {
  // The presence bits are not consulted, so a text explicitly set to empty still counts as empty.
  return CostChangeInfo.empty() && TransferDocDetails.empty() && OperationContent.empty();
}

void EventContent::FromProto(const Zendra::Api::Proto::Invoicing::EventContent& message, EventContent& content) {
  if (message.has_costchangeinfo()) content.SetCostChangeInfo(message.costchangeinfo());
  if (message.has_transferdocdetails()) content.SetTransferDocDetails(message.transferdocdetails());
  if (message.has_operationcontent()) content.SetOperationContent(message.operationcontent());
  if (message.has_notificationdate())
    content.SetNotificationDate(core::utils::DateTime(message.notificationdate(), core::utils::DateTime::kUnspecified));
  for (const auto& base : message.correctionbases()) CorrectionBase::FromProto(base, *content.AddCorrectionBase());
}

void EventContent::ToProto(Zendra::Api::Proto::Invoicing::EventContent& message) const {
  if (presence & kCostChangeInfo) message.set_costchangeinfo(CostChangeInfo);
  // These two are written without checking their bits.
  message.set_transferdocdetails(TransferDocDetails);
  message.set_operationcontent(OperationContent);
  if (presence & kNotificationDate) message.set_notificationdate(NotificationDate.ToString());
  for (const auto& base : CorrectionBases) base->ToProto(*message.add_correctionbases());
}

}  // namespace core::zendra::content::old::part
