/*
 * Converts the two buyer-title messages into the shared NewerBuyerTitle layout. Each Read overload
 * first copies the creator fields, whose accessor names differ between the messages, through
 * StoreCreator and StoreCreatorBase, which also set their presence bits. It then hands the rest to
 * ReadShared, a template that accepts either message because their remaining getters share names.
 * Each subclass's FromProto makes a fresh title and fills it with the matching overload. Fields
 * the message lacks keep their defaults and clear bits.
 */
#include "core/content/old/newer_buyer_title.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace core::zendra::content::old {

namespace {

namespace invoicing = Zendra::Api::Proto::Invoicing;

// Fields 3 to 9, named alike in both messages.
template <typename Message>
void ReadShared(const Message& message, NewerBuyerTitle& title) {
  if (message.has_operationcode()) title.SetOperationCode(message.operationcode());
  if (message.has_operationcontent()) title.SetOperationContent(message.operationcontent());
  // The date text is parsed with DateTime::kUnspecified as its kind.
  if (message.has_acceptancedate())
    title.SetAcceptanceDate(core::utils::DateTime(message.acceptancedate(), core::utils::DateTime::kUnspecified));
  // The employee, other issuer and additional info are filled in place inside the objects the
  // title already owns, so the shared pointers stay the same and any holder of them sees the new
  // values.
  if (message.has_employee()) part::Employee::FromProto(message.employee(), *title.Employee);
  if (message.has_otherissuer()) part::OtherIssuer::FromProto(message.otherissuer(), *title.OtherIssuer);
  if (message.has_additionalinfoid())
    part::AdditionalInfoId::FromProto(message.additionalinfoid(), *title.AdditionalInfo);
  // Each signer is appended through AddSigner, so signers already in the title are kept and a
  // second Read adds to them.
  for (const auto& signer : message.signers()) common::ExtendedSigner::FromProto(signer, *title.AddSigner());
}

}  // namespace

std::shared_ptr<common::ExtendedSigner> NewerBuyerTitle::AddSigner() {
  // Returns the same pointer just stored at the back of Signers, so the caller fills the stored
  // signer.
  return Signers.emplace_back(std::make_shared<common::ExtendedSigner>());
}

void NewerBuyerTitle::Read(const invoicing::TovTorgBuyerTitleInfo& message, NewerBuyerTitle& title) {
  // The TovTorg message names these fields documentcreator and documentcreatorbase; the universal
  // one names them creator and creatorbase.
  if (message.has_documentcreator()) title.StoreCreator(message.documentcreator());
  if (message.has_documentcreatorbase()) title.StoreCreatorBase(message.documentcreatorbase());
  ReadShared(message, title);
}

void NewerBuyerTitle::Read(const invoicing::UniversalTransferDocumentBuyerTitleInfo& message, NewerBuyerTitle& title) {
  if (message.has_creator()) title.StoreCreator(message.creator());
  if (message.has_creatorbase()) title.StoreCreatorBase(message.creatorbase());
  ReadShared(message, title);
}

std::unique_ptr<TovTorgBuyerTitle> TovTorgBuyerTitle::FromProto(const invoicing::TovTorgBuyerTitleInfo& message) {
  auto title = std::make_unique<TovTorgBuyerTitle>();
  Read(message, *title);
  return title;
}

std::unique_ptr<UtdBuyerTitle> UtdBuyerTitle::FromProto(
    const invoicing::UniversalTransferDocumentBuyerTitleInfo& message) {
  auto title = std::make_unique<UtdBuyerTitle>();
  Read(message, *title);
  return title;
}

}  // namespace core::zendra::content::old
