/*
 * Converts the seller title of a universal transfer document to and from its service message.
 * FromProto sets the function, reads the text and date members listed in the tables, fills each
 * party and part the message carries in place, and appends signers and payment documents in
 * message order. ToProto writes the function first, then the listed members, then the parties and
 * parts that are not empty, and every signer and payment document.
 */
#include "core/content/old/utd_seller_title.h"

#include "core/content/closed_enum.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/organizations/organizations.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace core::zendra::content::old {

namespace {

namespace invoicing = Zendra::Api::Proto::Invoicing;
using Message = invoicing::UniversalTransferDocumentSellerTitleInfo;
using Title = UtdSellerTitle;

// Text members converted both ways by ReadPresent and WritePresent; a member missing here is
// neither read nor written.
const utils::TextField<Title, Message> kTexts[] = {
    ZENDRA_FIELD(Title, Message, Name, name),
    ZENDRA_FIELD(Title, Message, Number, number),
    ZENDRA_FIELD(Title, Message, Currency, currency),
    ZENDRA_FIELD(Title, Message, CurrencyRate, currencyrate),
    ZENDRA_FIELD(Title, Message, RevisionNumber, revisionnumber),
    ZENDRA_FIELD(Title, Message, Creator, creator),
    ZENDRA_FIELD(Title, Message, CreatorBase, creatorbase),
    ZENDRA_FIELD(Title, Message, GovernmentContractInfo, governmentcontractinfo),
};
// The two date members; when read, they get DateTime::kUnspecified as the helper's extra argument.
const utils::DateField<Title, Message> kDates[] = {
    ZENDRA_FIELD(Title, Message, Date, date),
    ZENDRA_FIELD(Title, Message, RevisionDate, revisiondate),
};

}  // namespace

std::shared_ptr<common::ExtendedSigner> UtdSellerTitle::AddSigner() {
  // The returned pointer shares ownership with the entry now last in Signers.
  return Signers.emplace_back(std::make_shared<common::ExtendedSigner>());
}

std::shared_ptr<part::PaymentDocument> UtdSellerTitle::AddPaymentDocument() {
  // The returned pointer shares ownership with the entry now last in PaymentDocuments.
  return PaymentDocuments.emplace_back(std::make_shared<part::PaymentDocument>());
}

std::unique_ptr<UtdSellerTitle> UtdSellerTitle::Create() { return std::make_unique<UtdSellerTitle>(); }

std::unique_ptr<UtdSellerTitle> UtdSellerTitle::FromProto(const Message& message) {
  auto title = Create();
  // SetFunction also sets the kFunction bit, so the function always counts as present after
  // FromProto.
  title->SetFunction(message.function());
  utils::ReadPresent(message, *title, kTexts);
  utils::ReadPresent(message, *title, kDates, core::utils::DateTime::kUnspecified);
  if (message.has_seller()) part::ExtendedOrganizationInfo::FromProto(message.seller(), *title->Seller);
  if (message.has_buyer()) part::ExtendedOrganizationInfo::FromProto(message.buyer(), *title->Buyer);
  // The shipper has its own type and converter, unlike the seller, buyer and consignee.
  if (message.has_shipper()) part::Shipper::FromProto(message.shipper(), *title->Shipper);
  if (message.has_consignee()) part::ExtendedOrganizationInfo::FromProto(message.consignee(), *title->Consignee);
  for (const auto& signer : message.signers()) common::ExtendedSigner::FromProto(signer, *title->AddSigner());
  // Each payment document is appended and then filled, keeping the message's order.
  for (const auto& document : message.paymentdocuments())
    part::PaymentDocument::FromProto(document, *title->AddPaymentDocument());
  if (message.has_invoicetable()) part::InvoiceTable::FromProto(message.invoicetable(), *title->InvoiceTable);
  if (message.has_additionalinfoid())
    part::AdditionalInfoId::FromProto(message.additionalinfoid(), *title->AdditionalInfoId);
  // Parts are filled in place, so the objects created with the title are kept when the message
  // carries them.
  if (message.has_transferinfo()) part::TransferInfo::FromProto(message.transferinfo(), *title->TransferInfo);
  return title;
}

void UtdSellerTitle::ToProto(Message& message) const {
  // Function is sent whatever its presence bit says.
  message.set_function(
      ToClosedEnum<invoicing::UniversalDocumentFunction>(Function, invoicing::UniversalDocumentFunction_IsValid));
  utils::WritePresent(*this, message, kTexts);
  utils::WritePresent(*this, message, kDates);
  if (!Seller->IsEmpty()) Seller->ToProto(*message.mutable_seller());
  if (!Buyer->IsEmpty()) Buyer->ToProto(*message.mutable_buyer());
  // Empty parts are skipped because mutable_ would create the submessage and mark it as set.
  if (!Shipper->IsEmpty()) Shipper->ToProto(*message.mutable_shipper());
  if (!Consignee->IsEmpty()) Consignee->ToProto(*message.mutable_consignee());
  for (const auto& signer : Signers) signer->ToProto(*message.add_signers());
  // Every payment document is written, and add_ puts it after any already in message.
  for (const auto& document : PaymentDocuments) document->ToProto(*message.add_paymentdocuments());
  if (!InvoiceTable->IsEmpty()) InvoiceTable->ToProto(*message.mutable_invoicetable());
  if (!AdditionalInfoId->IsEmpty()) AdditionalInfoId->ToProto(*message.mutable_additionalinfoid());
  if (!TransferInfo->IsEmpty()) TransferInfo->ToProto(*message.mutable_transferinfo());
}

}  // namespace core::zendra::content::old
