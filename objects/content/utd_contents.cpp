/*
 * Implements the seller and buyer title views of a universal transfer document, along with the two
 * helpers that map a title function between its integer code and its SellerTitleFunction name.
 * Each Wrap wraps the title's fixed parts and fills its collections with views of what the model
 * already holds. The content macros supply the scalar properties. The Add methods refuse on a
 * read-only view and otherwise grow the model and the cached collection together. The seller view
 * exposes government-contract information under two spellings, both backed by the same model
 * accessors.
 */
#include "objects/content/utd_contents.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/old/newer_buyer_title.h"
#include "core/content/old/utd_seller_title.h"
#include "core/names/signer_names.h"
#include "foundation/core/utils/datetime.h"
#include "objects/content/common_parts.h"
#include "objects/content/content_conventions.h"
#include "objects/content/content_members.h"
#include "objects/content/employee.h"
#include "objects/content/invoice_table.h"
#include "objects/content/organization_details.h"
#include "objects/content/title_parts.h"
#include "objects/content/transfer_info.h"
#include "objects/poa/extended_signer.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::RunMember;
using core::zendra::content::common::ExtendedSigner;
using core::zendra::content::old::UtdBuyerTitle;
using core::zendra::content::old::UtdSellerTitle;
using core::zendra::content::old::part::PaymentDocument;

// Used by both seller views here and in the correction-document view to present the model's code
// as an enum name.
std::string DocumentFunctionText(std::int32_t code) { return EnumToString<SellerTitleFunction>(code); }

// The BSTR becomes a string, the string must name a SellerTitleFunction value or the call throws,
// and the enum is narrowed to the model's int32 code; for example, "Invoice" goes to that enum
// value and then to its integer code for SetFunction.
std::int32_t DocumentFunctionFromBstr(BSTR name) {
  return static_cast<std::int32_t>(EnumFromStringOrThrow<SellerTitleFunction>(FromBstr(name)));
}

// ---- CUtdSellerContent

ATL::CComPtr<IUtdSellerContent> CUtdSellerContent::Wrap(const std::shared_ptr<UtdSellerTitle>& model, bool readOnly) {
  // Wraps seven fixed parts and two collections; the transfer section view is made with readOnly,
  // though its own existing bases and waybills are wrapped writable inside CTransferInfo::Wrap.
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->model = model;
  object->seller = CExtendedOrganizationInfo::Wrap(model->GetSeller(), readOnly);
  object->buyer = CExtendedOrganizationInfo::Wrap(model->GetBuyer(), readOnly);
  object->consignee = CExtendedOrganizationInfo::Wrap(model->GetConsignee(), readOnly);
  object->shipper = CShipper::Wrap(model->GetShipper(), readOnly);
  object->invoiceTable = CInvoiceTable::Wrap(model->GetInvoiceTable(), readOnly);
  object->additionalInfoId = CAdditionalInfoId::Wrap(model->GetAdditionalInfoId(), readOnly);
  object->transferInfo = CTransferInfo::Wrap(model->GetTransferInfo(), readOnly);
  object->signers = CValueCollection::Create();
  CValueCollection* signers = OwnObject<CValueCollection>(object->signers.p);
  for (const std::shared_ptr<ExtendedSigner>& signer : model->GetSigners())
    signers->Add(CExtendedSigner::WrapToVariant(signer, readOnly));
  // Payment documents are filled through the concrete collection as VARIANTs, the same route the
  // signers take.
  object->paymentDocuments = CValueCollection::Create();
  CValueCollection* documents = OwnObject<CValueCollection>(object->paymentDocuments.p);
  for (const std::shared_ptr<PaymentDocument>& document : model->GetPaymentDocuments())
    documents->Add(CPaymentDocument::WrapToVariant(document, readOnly));
  return itf;
}

// A constant text, independent of the model.
STDMETHODIMP CUtdSellerContent::get_Type(BSTR* value) {
  return RunMember<CUtdSellerContent>(u"UtdSellerContent.Type",
                                      [&] { return ReturnText("UniversalTransferDocument", value); });
}

// A new title reads "Invoice", the model's starting code, before any put.
STDMETHODIMP CUtdSellerContent::get_Function(BSTR* value) {
  return RunMember<CUtdSellerContent>(u"UtdSellerContent.Function",
                                      [&] { return ReturnText(DocumentFunctionText(model->GetFunction()), value); });
}

STDMETHODIMP CUtdSellerContent::put_Function(BSTR value) {
  // An unknown function name throws before SetFunction, leaving the model's code as it was.
  return RunContentPut<CUtdSellerContent>(u"UtdSellerContent.Function", readOnly,
                                          [&] { model->SetFunction(DocumentFunctionFromBstr(value)); });
}

// The macro pair for GovernmentContractInfo and the hand-written pair below both read and write
// the same model field, so a put through either spelling is seen by both getters.
ZENDRA_CONTENT_TEXT(CUtdSellerContent, u"UtdSellerContent.Name", model, Name)
ZENDRA_CONTENT_DATE(CUtdSellerContent, u"UtdSellerContent.Date", model, Date)
ZENDRA_CONTENT_TEXT(CUtdSellerContent, u"UtdSellerContent.Number", model, Number)
ZENDRA_CONTENT_TEXT(CUtdSellerContent, u"UtdSellerContent.Currency", model, Currency)
ZENDRA_CONTENT_TEXT(CUtdSellerContent, u"UtdSellerContent.CurrencyRate", model, CurrencyRate)
ZENDRA_CONTENT_DATE(CUtdSellerContent, u"UtdSellerContent.RevisionDate", model, RevisionDate)
ZENDRA_CONTENT_TEXT(CUtdSellerContent, u"UtdSellerContent.RevisionNumber", model, RevisionNumber)
ZENDRA_CONTENT_TEXT(CUtdSellerContent, u"UtdSellerContent.Creator", model, Creator)
ZENDRA_CONTENT_TEXT(CUtdSellerContent, u"UtdSellerContent.CreatorBase", model, CreatorBase)
ZENDRA_CONTENT_TEXT(CUtdSellerContent, u"UtdSellerContent.GovernmentContractInfo", model, GovernmentContractInfo)

STDMETHODIMP CUtdSellerContent::get_GovermentContractInfo(BSTR* value) {
  // A second getter under the other spelling of the property, reporting under its own name.
  return RunMember<CUtdSellerContent>(u"UtdSellerContent.GovermentContractInfo",
                                      [&] { return ReturnText(model->GetGovernmentContractInfo(), value); });
}

STDMETHODIMP CUtdSellerContent::put_GovermentContractInfo(BSTR value) {
  // Converts through FromBstr as the macro-generated put does, subject to the same read-only
  // handling in RunContentPut.
  return RunContentPut<CUtdSellerContent>(u"UtdSellerContent.GovermentContractInfo", readOnly,
                                          [&] { model->SetGovernmentContractInfo(FromBstr(value)); });
}

// Each getter hands back the object cached by Wrap.
STDMETHODIMP CUtdSellerContent::get_Seller(IExtendedOrganizationInfo** value) { return ReturnObject(seller.p, value); }
STDMETHODIMP CUtdSellerContent::get_Buyer(IExtendedOrganizationInfo** value) { return ReturnObject(buyer.p, value); }
STDMETHODIMP CUtdSellerContent::get_Shipper(IShipper** value) { return ReturnObject(shipper.p, value); }
STDMETHODIMP CUtdSellerContent::get_Consignee(IExtendedOrganizationInfo** value) {
  return ReturnObject(consignee.p, value);
}
STDMETHODIMP CUtdSellerContent::get_InvoiceTable(IInvoiceTable** value) { return ReturnObject(invoiceTable.p, value); }
STDMETHODIMP CUtdSellerContent::get_AdditionalInfoId(IAdditionalInfoId** value) {
  return ReturnObject(additionalInfoId.p, value);
}
STDMETHODIMP CUtdSellerContent::get_TransferInfo(ITransferInfo** value) { return ReturnObject(transferInfo.p, value); }
STDMETHODIMP CUtdSellerContent::get_Signers(IValueCollection** value) { return ReturnObject(signers.p, value); }
STDMETHODIMP CUtdSellerContent::get_PaymentDocuments(IValueCollection** value) {
  return ReturnObject(paymentDocuments.p, value);
}

// The element and its view are added before the out pointer is looked at.
STDMETHODIMP CUtdSellerContent::AddSigner(IExtendedSigner** result) {
  return RunMember<CUtdSellerContent>(u"UtdSellerContent.AddSigner", [&] {
    // Checked first, so a refused call adds no signer to the model or to signers.
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IExtendedSigner> signer = CExtendedSigner::WrapAndAppend(signers, model->AddSigner(), readOnly);
    return ReturnObject(signer.p, result);
  });
}

STDMETHODIMP CUtdSellerContent::AddPaymentDocument(IPaymentDocument** result) {
  return RunMember<CUtdSellerContent>(u"UtdSellerContent.AddPaymentDocument", [&] {
    ThrowIfReadOnly(readOnly);
    // WrapAndAppend receives the collection itself, adds the new view to it and returns the
    // interface handed to the caller.
    ATL::CComPtr<IPaymentDocument> document =
        CPaymentDocument::WrapAndAppend(paymentDocuments, model->AddPaymentDocument(), readOnly);
    return ReturnObject(document.p, result);
  });
}

// ---- CUtdBuyerContent

ATL::CComPtr<IUtdBuyerContent> CUtdBuyerContent::Wrap(const std::shared_ptr<UtdBuyerTitle>& model, bool readOnly) {
  // The buyer title has fewer parts: employee, other issuer, additional-information id and
  // signers, all wrapped with the flag.
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->model = model;
  object->employee = CEmployee::Wrap(model->GetEmployee(), readOnly);
  object->otherIssuer = COtherIssuer::Wrap(model->GetOtherIssuer(), readOnly);
  object->additionalInfoId = CAdditionalInfoId::Wrap(model->GetAdditionalInfoId(), readOnly);
  object->signers = CValueCollection::Create();
  CValueCollection* signers = OwnObject<CValueCollection>(object->signers.p);
  for (const std::shared_ptr<ExtendedSigner>& signer : model->GetSigners())
    signers->Add(CExtendedSigner::WrapToVariant(signer, readOnly));
  return itf;
}

// A constant text naming the buyer title.
STDMETHODIMP CUtdBuyerContent::get_Type(BSTR* value) {
  return RunMember<CUtdBuyerContent>(u"UtdBuyerContent.Type",
                                     [&] { return ReturnText("UniversalTransferDocumentBuyerTitle", value); });
}

// Scalar properties of the buyer title, each a get_ and put_ pair on model.
ZENDRA_CONTENT_TEXT(CUtdBuyerContent, u"UtdBuyerContent.Creator", model, Creator)
ZENDRA_CONTENT_TEXT(CUtdBuyerContent, u"UtdBuyerContent.CreatorBase", model, CreatorBase)
ZENDRA_CONTENT_TEXT(CUtdBuyerContent, u"UtdBuyerContent.OperationCode", model, OperationCode)
ZENDRA_CONTENT_TEXT(CUtdBuyerContent, u"UtdBuyerContent.OperationContent", model, OperationContent)
ZENDRA_CONTENT_DATE(CUtdBuyerContent, u"UtdBuyerContent.AcceptanceDate", model, AcceptanceDate)

STDMETHODIMP CUtdBuyerContent::get_employee(IEmployee** value) { return ReturnObject(employee.p, value); }
// Each getter hands back the object cached by Wrap.
STDMETHODIMP CUtdBuyerContent::get_OtherIssuer(IOtherIssuer** value) { return ReturnObject(otherIssuer.p, value); }
STDMETHODIMP CUtdBuyerContent::get_AdditionalInfoId(IAdditionalInfoId** value) {
  return ReturnObject(additionalInfoId.p, value);
}
STDMETHODIMP CUtdBuyerContent::get_Signers(IValueCollection** value) { return ReturnObject(signers.p, value); }

STDMETHODIMP CUtdBuyerContent::AddSigner(IExtendedSigner** result) {
  // Same order as the seller's AddSigner: flag check, model signer, wrap and append, return.
  return RunMember<CUtdBuyerContent>(u"UtdBuyerContent.AddSigner", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IExtendedSigner> signer = CExtendedSigner::WrapAndAppend(signers, model->AddSigner(), readOnly);
    return ReturnObject(signer.p, result);
  });
}
