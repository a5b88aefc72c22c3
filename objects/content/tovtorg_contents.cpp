/*
 * Exposes the seller and buyer titles of a TovTorg waybill to the host. Wrap builds every child
 * view at once from the title's parts and lists, passing each the title's read-only flag, and
 * keeps them in fields that the child getters return each time. The Add methods refuse on a
 * read-only title. Otherwise they create the new part in the model first and then append its view
 * to the matching collection, so each Add leaves both one longer. Scalar fields come from the
 * shared ZENDRA_CONTENT_* macros, keyed by a context string per member.
 */
#include "objects/content/tovtorg_contents.h"

#include <utility>
#include <vector>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/common/extended_signer.h"
#include "core/content/old/newer_buyer_title.h"
#include "core/content/old/tov_torg_seller_title.h"
#include "foundation/core/utils/datetime.h"
#include "objects/content/common_parts.h"
#include "objects/content/content_conventions.h"
#include "objects/content/content_members.h"
#include "objects/content/employee.h"
#include "objects/content/event_content.h"
#include "objects/content/organization_details.h"
#include "objects/content/title_parts.h"
#include "objects/content/tovtorg_parts.h"
#include "objects/poa/extended_signer.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::RunMember;
using core::zendra::content::common::ExtendedSigner;
using core::zendra::content::old::TovTorgBuyerTitle;
using core::zendra::content::old::TovTorgSellerTitle;
using core::zendra::content::old::part::GroundInfo;

namespace {

// Makes a fresh collection with one CExtendedSigner view per model signer, in vector order; an
// empty vector yields an empty collection. Both titles use it for their Signers.
ATL::CComPtr<IValueCollection> WrapSigners(const std::vector<std::shared_ptr<ExtendedSigner>>& signers, bool readOnly) {
  ATL::CComPtr<IValueCollection> collection = CValueCollection::Create();
  for (const std::shared_ptr<ExtendedSigner>& signer : signers)
    AppendToCollection(collection.p, CExtendedSigner::Wrap(signer, readOnly));
  return collection;
}

}  // namespace

// A child getter hands out the view cached in the named field through ReturnObject, with no
// context and no read-only test since it only reads. For example,
// ZENDRA_CHILD(CTovTorgSellerContent, ITovTorgTable, Table, table) defines get_Table returning
// table.p.
#define ZENDRA_CHILD(Class, Interface, Name, member) \
  STDMETHODIMP Class::get_##Name(Interface** value) { return ReturnObject(member.p, value); }

// ---- CTovTorgSellerContent

ATL::CComPtr<ITovTorgSellerContent> CTovTorgSellerContent::Wrap(const std::shared_ptr<TovTorgSellerTitle>& model,
                                                                bool readOnly) {
  // Fields are filled before the interface is returned. Each child is wrapped once here from the
  // model's getter or public list, and later calls to get_Seller and the others hand out these
  // same views, not new ones.
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->model = model;
  object->seller = CExtendedOrganizationInfo::Wrap(model->GetSeller(), readOnly);
  object->buyer = CExtendedOrganizationInfo::Wrap(model->GetBuyer(), readOnly);
  object->shipper = CExtendedOrganizationInfo::Wrap(model->GetShipper(), readOnly);
  object->consignee = CExtendedOrganizationInfo::Wrap(model->GetConsignee(), readOnly);
  object->carrier = CExtendedOrganizationInfo::Wrap(model->GetCarrier(), readOnly);
  object->table = CTovTorgTable::Wrap(model->GetTable(), readOnly);
  object->transferInfo = CTovTorgTransferInfo::Wrap(model->GetTransferInfo(), readOnly);
  object->additionalInfoId = CAdditionalInfoId::Wrap(model->GetAdditionalInfoId(), readOnly);
  // Signers and Grounds are read from the model's public vectors. Views therefore exist for the
  // entries present at wrap time plus any added through AddSigner or AddGround.
  object->signers = WrapSigners(model->Signers, readOnly);
  object->grounds = CValueCollection::Create();
  for (const std::shared_ptr<GroundInfo>& ground : model->Grounds)
    AppendToCollection(object->grounds.p, CGroundInfo::Wrap(ground, readOnly));
  return itf;
}

STDMETHODIMP CTovTorgSellerContent::get_Type(BSTR* value) {
  return RunMember<CTovTorgSellerContent>(u"TovTorgSellerContent.Type", [&] { return ReturnText("TovTorg", value); });
}

// ZENDRA_SELLER_FIELD(TEXT, Currency) pastes into ZENDRA_CONTENT_TEXT(CTovTorgSellerContent,
// u"TovTorgSellerContent.Currency", model, Currency). DATE picks ZENDRA_CONTENT_DATE in the same
// way.
#define ZENDRA_SELLER_FIELD(Kind, Name) \
  ZENDRA_CONTENT_##Kind(CTovTorgSellerContent, u"TovTorgSellerContent." #Name, model, Name)
ZENDRA_SELLER_FIELD(TEXT, Currency)
// Kept as text, as given.
ZENDRA_SELLER_FIELD(TEXT, CurrencyRate)
ZENDRA_SELLER_FIELD(DATE, DocumentDate)
ZENDRA_SELLER_FIELD(TEXT, DocumentNumber)
ZENDRA_SELLER_FIELD(DATE, RevisionDate)
ZENDRA_SELLER_FIELD(TEXT, DocumentCreator)
ZENDRA_SELLER_FIELD(TEXT, DocumentCreatorBase)
ZENDRA_SELLER_FIELD(TEXT, OperationType)
ZENDRA_SELLER_FIELD(TEXT, GovernmentContractInfo)
ZENDRA_SELLER_FIELD(TEXT, DocumentName)
#undef ZENDRA_SELLER_FIELD

// Its get reports under the context the host has always seen, misspelt.
STDMETHODIMP CTovTorgSellerContent::get_RevisionNumber(BSTR* value) {
  return RunMember<CTovTorgSellerContent>(u"TovTorgSellerContent.RevisonNumber",
                                          [&] { return ReturnText(model->GetRevisionNumber(), value); });
}

// The put, by contrast, reports under the correctly spelt context and passes the title's read-only
// flag to RunContentPut.
STDMETHODIMP CTovTorgSellerContent::put_RevisionNumber(BSTR value) {
  return RunContentPut<CTovTorgSellerContent>(u"TovTorgSellerContent.RevisionNumber", readOnly,
                                              [&] { model->SetRevisionNumber(FromBstr(value)); });
}

ZENDRA_CHILD(CTovTorgSellerContent, IExtendedOrganizationInfo, Seller, seller)
ZENDRA_CHILD(CTovTorgSellerContent, IExtendedOrganizationInfo, Buyer, buyer)
ZENDRA_CHILD(CTovTorgSellerContent, IExtendedOrganizationInfo, Shipper, shipper)
ZENDRA_CHILD(CTovTorgSellerContent, IExtendedOrganizationInfo, Consignee, consignee)
ZENDRA_CHILD(CTovTorgSellerContent, IExtendedOrganizationInfo, Carrier, carrier)
ZENDRA_CHILD(CTovTorgSellerContent, IValueCollection, Signers, signers)
ZENDRA_CHILD(CTovTorgSellerContent, IValueCollection, Grounds, grounds)
ZENDRA_CHILD(CTovTorgSellerContent, ITovTorgTransferInfo, TransferInfo, transferInfo)
ZENDRA_CHILD(CTovTorgSellerContent, ITovTorgTable, Table, table)
ZENDRA_CHILD(CTovTorgSellerContent, IAdditionalInfoId, AdditionalInfoId, additionalInfoId)

// The ground or signer and its view are added before the out pointer is
// looked at.
STDMETHODIMP CTovTorgSellerContent::AddGround(IGroundInfo** result) {
  // ThrowIfReadOnly runs first, so a read-only title gains neither a model ground nor a view.
  // Otherwise model->AddGround creates the ground, and WrapAndAppend wraps it with this title's
  // flag and appends it to grounds, so the next get_Grounds includes it.
  return RunMember<CTovTorgSellerContent>(u"TovTorgSellerContent.AddGround", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IGroundInfo> ground = CGroundInfo::WrapAndAppend(grounds.p, model->AddGround(), readOnly);
    return ReturnObject(ground.p, result);
  });
}

STDMETHODIMP CTovTorgSellerContent::AddSigner(IExtendedSigner** result) {
  // Same order as AddGround, with the signer joined to signers.
  return RunMember<CTovTorgSellerContent>(u"TovTorgSellerContent.AddSigner", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IExtendedSigner> signer = CExtendedSigner::WrapAndAppend(signers.p, model->AddSigner(), readOnly);
    return ReturnObject(signer.p, result);
  });
}

// ---- CTovTorgBuyerContent

ATL::CComPtr<ITovTorgBuyerContent> CTovTorgBuyerContent::Wrap(const std::shared_ptr<TovTorgBuyerTitle>& model,
                                                              bool readOnly) {
  // The buyer title caches only the employee, other issuer, additional info and signers; it has no
  // table or grounds.
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->model = model;
  object->employee = CEmployee::Wrap(model->GetEmployee(), readOnly);
  object->otherIssuer = COtherIssuer::Wrap(model->GetOtherIssuer(), readOnly);
  object->additionalInfo = CAdditionalInfoId::Wrap(model->GetAdditionalInfo(), readOnly);
  object->signers = WrapSigners(model->Signers, readOnly);
  return itf;
}

STDMETHODIMP CTovTorgBuyerContent::get_Type(BSTR* value) {
  return RunMember<CTovTorgBuyerContent>(u"TovTorgBuyerContent.Type",
                                         [&] { return ReturnText("TovTorgBuyerTitle", value); });
}

#define ZENDRA_BUYER_FIELD(Kind, Name) \
  ZENDRA_CONTENT_##Kind(CTovTorgBuyerContent, u"TovTorgBuyerContent." #Name, model, Name)
ZENDRA_BUYER_FIELD(TEXT, DocumentCreator)
ZENDRA_BUYER_FIELD(TEXT, DocumentCreatorBase)
ZENDRA_BUYER_FIELD(TEXT, OperationCode)
ZENDRA_BUYER_FIELD(TEXT, OperationContent)
ZENDRA_BUYER_FIELD(DATE, AcceptanceDate)
#undef ZENDRA_BUYER_FIELD

ZENDRA_CHILD(CTovTorgBuyerContent, IEmployee, employee, employee)
ZENDRA_CHILD(CTovTorgBuyerContent, IOtherIssuer, OtherIssuer, otherIssuer)
ZENDRA_CHILD(CTovTorgBuyerContent, IAdditionalInfoId, AdditionalInfo, additionalInfo)
ZENDRA_CHILD(CTovTorgBuyerContent, IValueCollection, Signers, signers)

STDMETHODIMP CTovTorgBuyerContent::AddSigner(IExtendedSigner** result) {
  // Refused on a read-only title before the model is touched. Otherwise the new model signer and
  // its view are added together, as for the seller.
  return RunMember<CTovTorgBuyerContent>(u"TovTorgBuyerContent.AddSigner", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IExtendedSigner> signer = CExtendedSigner::WrapAndAppend(signers.p, model->AddSigner(), readOnly);
    return ReturnObject(signer.p, result);
  });
}
