/*
 * Converts a TovTorg transfer information part to and from its message. Two field tables pair each
 * member with its message field for the shared ReadPresent and WritePresent helpers. Waybills, the
 * employee, the other issuer and the structured information go through their own converters, in
 * the same order both ways.
 */
#include "core/content/old/part/tov_torg_transfer_info.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

using Message = Zendra::Api::Proto::Invoicing::TovTorgTransferInfo;

const utils::TextField<TovTorgTransferInfo, Message> kTexts[] = {
    ZENDRA_FIELD(TovTorgTransferInfo, Message, OperationInfo, operationinfo),
    ZENDRA_FIELD(TovTorgTransferInfo, Message, Attachment, attachment),
};
const utils::DateField<TovTorgTransferInfo, Message> kDates[] = {
    ZENDRA_FIELD(TovTorgTransferInfo, Message, TransferDate, transferdate),
};

}  // namespace

// The new waybill is stored in Waybills and a second owner of it is returned, since emplace_back
// returns a reference to the element it adds, so the caller fills the stored one.
std::shared_ptr<Waybill> TovTorgTransferInfo::AddWaybill() {
  return Waybills.emplace_back(std::make_shared<Waybill>());
}

std::shared_ptr<StructedAdditionalInfo> TovTorgTransferInfo::AddStructedAdditionalInfo() {
  return StructedAdditionalInfos.emplace_back(std::make_shared<StructedAdditionalInfo>());
}

// Appends to what info already holds: waybills and additional infos go after any already present.
// The employee and other issuer are overwritten only when the message has them.
void TovTorgTransferInfo::FromProto(const Message& message, TovTorgTransferInfo& info) {
  utils::ReadPresent(message, info, kTexts);
  utils::ReadPresent(message, info, kDates, core::utils::DateTime::kUnspecified);
  for (const auto& waybill : message.waybills()) Waybill::FromProto(waybill, *info.AddWaybill());
  if (message.has_employee()) part::Employee::FromProto(message.employee(), *info.Employee);
  if (message.has_otherissuer()) part::OtherIssuer::FromProto(message.otherissuer(), *info.OtherIssuer);
  for (const auto& entry : message.additionalinfos())
    StructedAdditionalInfo::FromProto(entry, *info.AddStructedAdditionalInfo());
}

void TovTorgTransferInfo::ToProto(Message& message) const {
  utils::WritePresent(*this, message, kTexts);
  utils::WritePresent(*this, message, kDates);
  // Repeated fields are added in vector order, so FromProto followed by ToProto keeps the order of
  // waybills and additional infos.
  for (const auto& waybill : Waybills) waybill->ToProto(*message.add_waybills());
  if (!Employee->IsEmpty()) Employee->ToProto(*message.mutable_employee());
  if (!OtherIssuer->IsEmpty()) OtherIssuer->ToProto(*message.mutable_otherissuer());
  for (const auto& entry : StructedAdditionalInfos) entry->ToProto(*message.add_additionalinfos());
}

}  // namespace core::zendra::content::old::part
