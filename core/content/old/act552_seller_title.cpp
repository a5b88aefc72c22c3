/*
 * Converts the 552 seller title to and from its message. FromProto fills a fresh title part by
 * part, appending signers, grounds and works through the Add methods in message order. ToProto
 * writes the same parts back but skips the empty organizations, the empty additional information
 * and transfer information without operation text.
 */
#include "core/content/old/act552_seller_title.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/organizations/organizations.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace core::zendra::content::old {

namespace {

using Message = Zendra::Api::Proto::Invoicing::AcceptanceCertificate552SellerTitleInfo;
using Title = Act552SellerTitle;

// FromProto and ToProto both use this table and the date table, so an entry added here is both
// read and written.
const utils::TextField<Title, Message> kTexts[] = {
    ZENDRA_FIELD(Title, Message, Currency, currency),
    ZENDRA_FIELD(Title, Message, CurrencyRate, currencyrate),
    ZENDRA_FIELD(Title, Message, DocumentNumber, documentnumber),
    ZENDRA_FIELD(Title, Message, RevisionNumber, revisionnumber),
    ZENDRA_FIELD(Title, Message, DocumentCreator, documentcreator),
    ZENDRA_FIELD(Title, Message, DocumentCreatorBase, documentcreatorbase),
    ZENDRA_FIELD(Title, Message, OperationType, operationtype),
    ZENDRA_FIELD(Title, Message, OperationTitle, operationtitle),
    ZENDRA_FIELD(Title, Message, GovernmentContractInfo, governmentcontractinfo),
    ZENDRA_FIELD(Title, Message, DocumentName, documentname),
};
const utils::DateField<Title, Message> kDates[] = {
    ZENDRA_FIELD(Title, Message, DocumentDate, documentdate),
    ZENDRA_FIELD(Title, Message, RevisionDate, revisiondate),
};

}  // namespace

std::shared_ptr<common::ExtendedSigner> Act552SellerTitle::AddSigner() {
  // Each Add method appends a fresh object and returns it, so that the caller can fill it in
  // place.
  return Signers.emplace_back(std::make_shared<common::ExtendedSigner>());
}

std::shared_ptr<part::GroundInfo> Act552SellerTitle::AddGround() {
  return Grounds.emplace_back(std::make_shared<part::GroundInfo>());
}

std::shared_ptr<part::Act552WorkDescription> Act552SellerTitle::AddWork() {
  return Works.emplace_back(std::make_shared<part::Act552WorkDescription>());
}

std::unique_ptr<Act552SellerTitle> Act552SellerTitle::FromProto(const Message& message) {
  auto title = std::make_unique<Act552SellerTitle>();
  // An absent organization leaves the default-constructed one in place, and ToProto writes it only
  // if it is not empty.
  if (message.has_seller()) part::ExtendedOrganizationInfo::FromProto(message.seller(), *title->Seller);
  if (message.has_buyer()) part::ExtendedOrganizationInfo::FromProto(message.buyer(), *title->Buyer);
  for (const auto& signer : message.signers()) common::ExtendedSigner::FromProto(signer, *title->AddSigner());
  for (const auto& ground : message.grounds()) part::GroundInfo::FromProto(ground, *title->AddGround());
  for (const auto& work : message.works()) part::Act552WorkDescription::FromProto(work, *title->AddWork());
  utils::ReadPresent(message, *title, kTexts);
  // Dates are parsed with the unspecified kind.
  utils::ReadPresent(message, *title, kDates, core::utils::DateTime::kUnspecified);
  if (message.has_additionalinfoid())
    part::AdditionalInfoId::FromProto(message.additionalinfoid(), *title->AdditionalInfo);
  if (message.has_transferinfo()) part::Act552TransferInfo::FromProto(message.transferinfo(), *title->TransferInfo);
  return title;
}

void Act552SellerTitle::ToProto(Message& message) const {
  if (!Seller->IsEmpty()) Seller->ToProto(*message.mutable_seller());
  if (!Buyer->IsEmpty()) Buyer->ToProto(*message.mutable_buyer());
  // Every signer, ground and work is written in list order, whether empty or not.
  for (const auto& signer : Signers) signer->ToProto(*message.add_signers());
  for (const auto& ground : Grounds) ground->ToProto(*message.add_grounds());
  for (const auto& work : Works) work->ToProto(*message.add_works());
  utils::WritePresent(*this, message, kTexts);
  utils::WritePresent(*this, message, kDates);
  if (!AdditionalInfo->IsEmpty()) AdditionalInfo->ToProto(*message.mutable_additionalinfoid());
  // Transfer information goes out only when its operation text is non-empty; its other fields
  // alone are not written.
  if (!TransferInfo->GetOperationInfo().empty()) TransferInfo->ToProto(*message.mutable_transferinfo());
}

}  // namespace core::zendra::content::old
