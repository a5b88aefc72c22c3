/*
 * Converts the transfer information of a universal transfer document to and from its message. Four
 * texts and two dates go through field tables and the shared presence helpers. Transfer bases and
 * waybills go through their own converters, one element per message entry. The carrier, employee,
 * other issuer and additional info id are held parts: read only when the message has them, written
 * only when they are not empty.
 */
#include "core/content/old/part/transfer_info.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/organizations/organizations.pb.h"

namespace core::zendra::content::old::part {

namespace {

using Message = Zendra::Api::Proto::Invoicing::TransferInfo;

const utils::TextField<TransferInfo, Message> kTexts[] = {
    ZENDRA_FIELD(TransferInfo, Message, OperationInfo, operationinfo),
    ZENDRA_FIELD(TransferInfo, Message, OperationType, operationtype),
    ZENDRA_FIELD(TransferInfo, Message, TransferTextInfo, transfertextinfo),
    ZENDRA_FIELD(TransferInfo, Message, CreatedThingInfo, createdthinginfo),
};
const utils::DateField<TransferInfo, Message> kDates[] = {
    ZENDRA_FIELD(TransferInfo, Message, TransferDate, transferdate),
    ZENDRA_FIELD(TransferInfo, Message, CreatedThingTransferDate, createdthingtransferdate),
};

}  // namespace

std::shared_ptr<TransferBase> TransferInfo::AddTransferBase() {
  return TransferBases.emplace_back(std::make_shared<TransferBase>());
}

std::shared_ptr<Waybill> TransferInfo::AddWaybill() { return Waybills.emplace_back(std::make_shared<Waybill>()); }

// A single presence bit, one transfer base or waybill, or any held part that is not empty makes
// the whole part non-empty.
bool TransferInfo::IsEmpty() const {
  return presence == 0 && TransferBases.empty() && Waybills.empty() && Carrier->IsEmpty() && Employee->IsEmpty() &&
         OtherIssuer->IsEmpty() && AdditionalInfoId->IsEmpty();
}

// Transfer bases and waybills are appended after any already held. Held parts absent from the
// message keep their current contents.
void TransferInfo::FromProto(const Message& message, TransferInfo& info) {
  utils::ReadPresent(message, info, kTexts);
  utils::ReadPresent(message, info, kDates, core::utils::DateTime::kUnspecified);
  for (const auto& base : message.transferbases()) TransferBase::FromProto(base, *info.AddTransferBase());
  for (const auto& waybill : message.waybills()) Waybill::FromProto(waybill, *info.AddWaybill());
  if (message.has_carrier()) ExtendedOrganizationInfo::FromProto(message.carrier(), *info.Carrier);
  if (message.has_employee()) part::Employee::FromProto(message.employee(), *info.Employee);
  if (message.has_otherissuer()) part::OtherIssuer::FromProto(message.otherissuer(), *info.OtherIssuer);
  if (message.has_additionalinfoid())
    part::AdditionalInfoId::FromProto(message.additionalinfoid(), *info.AdditionalInfoId);
}

// Each transfer base and waybill becomes one message entry, even when it is itself empty; only the
// held parts are filtered.
void TransferInfo::ToProto(Message& message) const {
  utils::WritePresent(*this, message, kTexts);
  utils::WritePresent(*this, message, kDates);
  for (const auto& base : TransferBases) base->ToProto(*message.add_transferbases());
  for (const auto& waybill : Waybills) waybill->ToProto(*message.add_waybills());
  if (!Carrier->IsEmpty()) Carrier->ToProto(*message.mutable_carrier());
  if (!Employee->IsEmpty()) Employee->ToProto(*message.mutable_employee());
  if (!OtherIssuer->IsEmpty()) OtherIssuer->ToProto(*message.mutable_otherissuer());
  if (!AdditionalInfoId->IsEmpty()) AdditionalInfoId->ToProto(*message.mutable_additionalinfoid());
}

}  // namespace core::zendra::content::old::part
