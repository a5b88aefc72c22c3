/*
 * Reads an acceptance-certificate buyer title from its message. Signers are read in message order,
 * the text and date fields through the tables below, and the additional-info id only when it is
 * present.
 */
#include "core/content/old/act552_buyer_title.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace core::zendra::content::old {

namespace {

using Message = Zendra::Api::Proto::Invoicing::AcceptanceCertificate552BuyerTitleInfo;
using Title = Act552BuyerTitle;

// The text fields that ReadPresent copies from the message, with one entry per field.
const utils::TextField<Title, Message> kTexts[] = {
    ZENDRA_FIELD(Title, Message, DocumentCreator, documentcreator),
    ZENDRA_FIELD(Title, Message, DocumentCreatorBase, documentcreatorbase),
    ZENDRA_FIELD(Title, Message, OperationType, operationtype),
    ZENDRA_FIELD(Title, Message, OperationContent, operationcontent),
    ZENDRA_FIELD(Title, Message, CreatedThingInfo, createdthinginfo),
};
const utils::DateField<Title, Message> kDates[] = {
    ZENDRA_FIELD(Title, Message, AcceptanceDate, acceptancedate),
    ZENDRA_FIELD(Title, Message, CreatedThingAcceptDate, createdthingacceptdate),
};

}  // namespace

std::shared_ptr<common::ExtendedSigner> Act552BuyerTitle::AddSigner() {
  // Returns the signer it has just appended, so that FromProto can fill it in place.
  return Signers.emplace_back(std::make_shared<common::ExtendedSigner>());
}

std::unique_ptr<Act552BuyerTitle> Act552BuyerTitle::FromProto(const Message& message) {
  auto title = std::make_unique<Act552BuyerTitle>();
  for (const auto& signer : message.signers()) common::ExtendedSigner::FromProto(signer, *title->AddSigner());
  utils::ReadPresent(message, *title, kTexts);
  // Dates are parsed as UTC here, unlike the seller title's unspecified kind.
  utils::ReadPresent(message, *title, kDates, core::utils::DateTime::kUtc);
  // When the id is absent, the default-constructed one made with the title stays as it is.
  if (message.has_additionalinfoid())
    part::AdditionalInfoId::FromProto(message.additionalinfoid(), *title->AdditionalInfoId);
  return title;
}

}  // namespace core::zendra::content::old
