/*
 * Converts the TovTorg seller title to and from its service message. FromProto starts from Create,
 * whose parts already exist, and fills in only what the message carries, so a missing submessage
 * leaves that part in its default state. Repeated signers and grounds are appended one at a time
 * through AddSigner and AddGround. Text and date members go through the kTexts and kDates tables
 * and the shared ReadPresent and WritePresent helpers. ToProto writes the parts that are not
 * empty, every signer and ground, and the members listed in the tables.
 */
#include "core/content/old/tov_torg_seller_title.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/organizations/organizations.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace core::zendra::content::old {

namespace {

using Message = Zendra::Api::Proto::Invoicing::TovTorgSellerTitleInfo;
using Title = TovTorgSellerTitle;

// The text members that ReadPresent and WritePresent convert; a member left out of this list is
// converted in neither direction.
const utils::TextField<Title, Message> kTexts[] = {
    ZENDRA_FIELD(Title, Message, Currency, currency),
    ZENDRA_FIELD(Title, Message, CurrencyRate, currencyrate),
    ZENDRA_FIELD(Title, Message, DocumentNumber, documentnumber),
    ZENDRA_FIELD(Title, Message, RevisionNumber, revisionnumber),
    ZENDRA_FIELD(Title, Message, DocumentCreator, documentcreator),
    ZENDRA_FIELD(Title, Message, DocumentCreatorBase, documentcreatorbase),
    ZENDRA_FIELD(Title, Message, OperationType, operationtype),
    ZENDRA_FIELD(Title, Message, GovernmentContractInfo, governmentcontractinfo),
    ZENDRA_FIELD(Title, Message, DocumentName, documentname),
};
// The two date members; when read, they get DateTime::kUnspecified as the helper's extra argument.
const utils::DateField<Title, Message> kDates[] = {
    ZENDRA_FIELD(Title, Message, DocumentDate, documentdate),
    ZENDRA_FIELD(Title, Message, RevisionDate, revisiondate),
};

}  // namespace

std::shared_ptr<part::GroundInfo> TovTorgSellerTitle::AddGround() {
  // emplace_back returns the new element, so the caller shares ownership of the ground that now
  // sits last in Grounds.
  return Grounds.emplace_back(std::make_shared<part::GroundInfo>());
}

std::shared_ptr<common::ExtendedSigner> TovTorgSellerTitle::AddSigner() {
  // The returned pointer is a copy of the one stored last in Signers, so filling it fills the
  // title's signer.
  return Signers.emplace_back(std::make_shared<common::ExtendedSigner>());
}

std::unique_ptr<TovTorgSellerTitle> TovTorgSellerTitle::Create() { return std::make_unique<TovTorgSellerTitle>(); }

// Each has_ check guards a part that is filled in place; when the check is false, the part keeps
// the state Create gave it.
std::unique_ptr<TovTorgSellerTitle> TovTorgSellerTitle::FromProto(const Message& message) {
  auto title = Create();
  if (message.has_seller()) part::ExtendedOrganizationInfo::FromProto(message.seller(), *title->Seller);
  if (message.has_buyer()) part::ExtendedOrganizationInfo::FromProto(message.buyer(), *title->Buyer);
  if (message.has_shipper()) part::ExtendedOrganizationInfo::FromProto(message.shipper(), *title->Shipper);
  if (message.has_consignee()) part::ExtendedOrganizationInfo::FromProto(message.consignee(), *title->Consignee);
  if (message.has_carrier()) part::ExtendedOrganizationInfo::FromProto(message.carrier(), *title->Carrier);
  // Signers are appended and then filled, so they keep the message's order.
  for (const auto& signer : message.signers()) common::ExtendedSigner::FromProto(signer, *title->AddSigner());
  for (const auto& ground : message.grounds()) part::GroundInfo::FromProto(ground, *title->AddGround());
  utils::ReadPresent(message, *title, kTexts);
  utils::ReadPresent(message, *title, kDates, core::utils::DateTime::kUnspecified);
  if (message.has_transferinfo()) part::TovTorgTransferInfo::FromProto(message.transferinfo(), *title->TransferInfo);
  if (message.has_table()) part::TovTorgTable::FromProto(message.table(), *title->Table);
  if (message.has_additionalinfoid())
    part::AdditionalInfoId::FromProto(message.additionalinfoid(), *title->AdditionalInfoId);
  return title;
}

void TovTorgSellerTitle::ToProto(Message& message) const {
  // mutable_ creates the submessage, so skipping empty parts keeps them out of the message.
  if (!Seller->IsEmpty()) Seller->ToProto(*message.mutable_seller());
  if (!Buyer->IsEmpty()) Buyer->ToProto(*message.mutable_buyer());
  if (!Shipper->IsEmpty()) Shipper->ToProto(*message.mutable_shipper());
  if (!Consignee->IsEmpty()) Consignee->ToProto(*message.mutable_consignee());
  if (!Carrier->IsEmpty()) Carrier->ToProto(*message.mutable_carrier());
  // add_ appends, so entries already in message stay ahead of these; every signer is written,
  // empty or not.
  for (const auto& signer : Signers) signer->ToProto(*message.add_signers());
  for (const auto& ground : Grounds) ground->ToProto(*message.add_grounds());
  utils::WritePresent(*this, message, kTexts);
  utils::WritePresent(*this, message, kDates);
  // The TovTorg transfer part decides for itself, through IsEmpty, whether it is written.
  if (!TransferInfo->IsEmpty()) TransferInfo->ToProto(*message.mutable_transferinfo());
  if (!Table->IsEmpty()) Table->ToProto(*message.mutable_table());
  if (!AdditionalInfoId->IsEmpty()) AdditionalInfoId->ToProto(*message.mutable_additionalinfoid());
}

}  // namespace core::zendra::content::old
