/*
 * Converts the seller title of a universal correction document to and from its service message.
 * FromProto records the function, reads the text and date members listed in the tables, appends
 * corrected documents and signers, and fills in place each part the message carries. ToProto
 * writes the function every time, the listed members through WritePresent, then the organizations,
 * the corrected documents, the signers and the parts that are not empty.
 */
#include "core/content/old/ucd_seller_title.h"

#include "core/content/closed_enum.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/organizations/organizations.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace core::zendra::content::old {

namespace {

namespace invoicing = Zendra::Api::Proto::Invoicing;
using Message = invoicing::UniversalCorrectionDocumentSellerTitleInfo;
using Title = UcdSellerTitle;

// Text members converted both ways by ReadPresent and WritePresent; Function is handled separately
// from this table.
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
// Date and RevisionDate, read with DateTime::kUnspecified as the extra argument.
const utils::DateField<Title, Message> kDates[] = {
    ZENDRA_FIELD(Title, Message, Date, date),
    ZENDRA_FIELD(Title, Message, RevisionDate, revisiondate),
};

}  // namespace

std::shared_ptr<part::InvoiceForCorrectionInfo> UcdSellerTitle::AddInvoice() {
  // Returns a copy of the stored pointer, so the caller and Invoices share the new
  // corrected-document entry.
  return Invoices.emplace_back(std::make_shared<part::InvoiceForCorrectionInfo>());
}

std::shared_ptr<common::ExtendedSigner> UcdSellerTitle::AddSigner() {
  return Signers.emplace_back(std::make_shared<common::ExtendedSigner>());
}

std::unique_ptr<UcdSellerTitle> UcdSellerTitle::Create() { return std::make_unique<UcdSellerTitle>(); }

std::unique_ptr<UcdSellerTitle> UcdSellerTitle::FromProto(const Message& message) {
  auto title = Create();
  // SetFunction also sets the kFunction bit, so a title built by FromProto always counts the
  // function as present.
  title->SetFunction(message.function());
  utils::ReadPresent(message, *title, kTexts);
  utils::ReadPresent(message, *title, kDates, core::utils::DateTime::kUnspecified);
  // Each corrected document is appended before it is filled, so Invoices keeps the message's
  // order.
  for (const auto& invoice : message.invoices())
    part::InvoiceForCorrectionInfo::FromProto(invoice, *title->AddInvoice());
  if (message.has_seller()) part::ExtendedOrganizationInfo::FromProto(message.seller(), *title->Seller);
  if (message.has_buyer()) part::ExtendedOrganizationInfo::FromProto(message.buyer(), *title->Buyer);
  for (const auto& signer : message.signers()) common::ExtendedSigner::FromProto(signer, *title->AddSigner());
  if (message.has_eventcontent()) part::EventContent::FromProto(message.eventcontent(), *title->EventContent);
  // The table is filled in place rather than replaced, so the object created with the title stays
  // the one in use.
  if (message.has_invoicecorrectiontable())
    part::InvoiceCorrectionTable::FromProto(message.invoicecorrectiontable(), *title->InvoiceCorrectionTable);
  if (message.has_additionalinfoid())
    part::AdditionalInfoId::FromProto(message.additionalinfoid(), *title->AdditionalInfoId);
  return title;
}

void UcdSellerTitle::ToProto(Message& message) const {
  // The kFunction presence bit is not checked here; the current Function value is always sent.
  message.set_function(
      ToClosedEnum<invoicing::UniversalDocumentFunction>(Function, invoicing::UniversalDocumentFunction_IsValid));
  utils::WritePresent(*this, message, kTexts);
  utils::WritePresent(*this, message, kDates);
  // Each write goes to its own protobuf field, so the order differs from FromProto without any
  // effect.
  if (!Seller->IsEmpty()) Seller->ToProto(*message.mutable_seller());
  if (!Buyer->IsEmpty()) Buyer->ToProto(*message.mutable_buyer());
  // add_ appends, so a message that already holds documents or signers keeps them ahead of these.
  for (const auto& invoice : Invoices) invoice->ToProto(*message.add_invoices());
  for (const auto& signer : Signers) signer->ToProto(*message.add_signers());
  if (!EventContent->IsEmpty()) EventContent->ToProto(*message.mutable_eventcontent());
  if (!InvoiceCorrectionTable->IsEmpty()) InvoiceCorrectionTable->ToProto(*message.mutable_invoicecorrectiontable());
  if (!AdditionalInfoId->IsEmpty()) AdditionalInfoId->ToProto(*message.mutable_additionalinfoid());
}

}  // namespace core::zendra::content::old
