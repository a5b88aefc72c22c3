/*
 * Converts Act552TransferInfo to and from its message through two field tables. kTexts pairs text
 * members with message accessors and kDates does the same for dates. ReadPresent and WritePresent
 * walk these tables so that only fields marked present move across. Structured additional info
 * entries follow the tables, one entry at a time.
 */
#include "core/content/old/part/act552_transfer_info.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

using Message = Zendra::Api::Proto::Invoicing::AcceptanceCertificate552TransferInfo;

const utils::TextField<Act552TransferInfo, Message> kTexts[] = {
    ZENDRA_FIELD(Act552TransferInfo, Message, OperationInfo, operationinfo),
    ZENDRA_FIELD(Act552TransferInfo, Message, CreatedThingInfo, createdthinginfo),
};
const utils::DateField<Act552TransferInfo, Message> kDates[] = {
    ZENDRA_FIELD(Act552TransferInfo, Message, TransferDate, transferdate),
    ZENDRA_FIELD(Act552TransferInfo, Message, CreatedThingTransferDate, createdthingtransferdate),
};

}  // namespace

std::shared_ptr<StructedAdditionalInfo> Act552TransferInfo::AddStructedAdditionalInfo() {
  return StructedAdditionalInfos.emplace_back(std::make_shared<StructedAdditionalInfo>());
}

void Act552TransferInfo::FromProto(const Message& message, Act552TransferInfo& info) {
  utils::ReadPresent(message, info, kTexts);
  // Dates are read with DateTime::kUnspecified as their kind.
  utils::ReadPresent(message, info, kDates, core::utils::DateTime::kUnspecified);
  // Entries are appended, so any already in the info are kept.
  for (const auto& entry : message.additionalinfos())
    StructedAdditionalInfo::FromProto(entry, *info.AddStructedAdditionalInfo());
}

void Act552TransferInfo::ToProto(Message& message) const {
  utils::WritePresent(*this, message, kTexts);
  utils::WritePresent(*this, message, kDates);
  // Each entry adds one new element to the message's list, in the order they are stored.
  for (const auto& entry : StructedAdditionalInfos) entry->ToProto(*message.add_additionalinfos());
}

}  // namespace core::zendra::content::old::part
