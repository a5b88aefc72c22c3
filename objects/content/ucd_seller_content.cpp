/*
 * Implements the view of a universal correction document's seller title. Wrap wraps every fixed
 * part and fills the signers and invoices collections from the model. The scalar properties come
 * from the content macros, Type is a constant text, and Function converts between the model's
 * integer code and its enum name with helpers defined next to the UTD views. AddSigner and
 * AddInvoice refuse on a read-only view, then grow the model and the matching collection together.
 */
#include "objects/content/ucd_seller_content.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/old/ucd_seller_title.h"
#include "foundation/core/utils/datetime.h"
#include "objects/content/content_conventions.h"
#include "objects/content/content_members.h"
#include "objects/content/event_content.h"
#include "objects/content/invoice_correction_table.h"
#include "objects/content/invoice_references.h"
#include "objects/content/organization_details.h"
#include "objects/content/title_parts.h"
#include "objects/content/utd_contents.h"
#include "objects/poa/extended_signer.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::RunMember;
using core::zendra::content::common::ExtendedSigner;
using core::zendra::content::old::UcdSellerTitle;
using core::zendra::content::old::part::InvoiceForCorrectionInfo;

// The model is taken by const reference and copied into object->model, which adds one shared
// owner.
ATL::CComPtr<IUcdSellerContent> CUcdSellerContent::Wrap(const std::shared_ptr<UcdSellerTitle>& model, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->model = model;
  object->seller = CExtendedOrganizationInfo::Wrap(model->GetSeller(), readOnly);
  object->buyer = CExtendedOrganizationInfo::Wrap(model->GetBuyer(), readOnly);
  object->eventContent = CEventContent::Wrap(model->GetEventContent(), readOnly);
  object->additionalInfoId = CAdditionalInfoId::Wrap(model->GetAdditionalInfoId(), readOnly);
  object->invoiceCorrectionTable = CInvoiceCorrectionTable::Wrap(model->GetInvoiceCorrectionTable(), readOnly);
  object->signers = CValueCollection::Create();
  // Signers are added as VARIANTs through the concrete collection, while invoices below use
  // AppendToCollection with an interface; the two collections are filled by different routes.
  CValueCollection* signers = OwnObject<CValueCollection>(object->signers.p);
  for (const std::shared_ptr<ExtendedSigner>& signer : model->GetSigners())
    signers->Add(CExtendedSigner::WrapToVariant(signer, readOnly));
  object->invoices = CValueCollection::Create();
  for (const std::shared_ptr<InvoiceForCorrectionInfo>& invoice : model->GetInvoices())
    AppendToCollection(object->invoices.p, CInvoiceForCorrectionInfo::Wrap(invoice, readOnly));
  return itf;
}

// Always the same text, whatever the model holds.
STDMETHODIMP CUcdSellerContent::get_Type(BSTR* value) {
  return RunMember<CUcdSellerContent>(u"UcdSellerContent.Type",
                                      [&] { return ReturnText("UniversalCorrectionDocument", value); });
}

STDMETHODIMP CUcdSellerContent::get_Function(BSTR* value) {
  return RunMember<CUcdSellerContent>(u"UcdSellerContent.Function",
                                      [&] { return ReturnText(DocumentFunctionText(model->GetFunction()), value); });
}

// DocumentFunctionFromBstr throws on a name that is not a SellerTitleFunction value, so
// SetFunction is not reached and the model keeps its old code.
STDMETHODIMP CUcdSellerContent::put_Function(BSTR value) {
  return RunContentPut<CUcdSellerContent>(u"UcdSellerContent.Function", readOnly,
                                          [&] { model->SetFunction(DocumentFunctionFromBstr(value)); });
}

// Each macro line supplies the get_ and put_ pair for one property of model.
ZENDRA_CONTENT_TEXT(CUcdSellerContent, u"UcdSellerContent.Name", model, Name)
ZENDRA_CONTENT_DATE(CUcdSellerContent, u"UcdSellerContent.Date", model, Date)
ZENDRA_CONTENT_TEXT(CUcdSellerContent, u"UcdSellerContent.Number", model, Number)
ZENDRA_CONTENT_TEXT(CUcdSellerContent, u"UcdSellerContent.Currency", model, Currency)
ZENDRA_CONTENT_TEXT(CUcdSellerContent, u"UcdSellerContent.CurrencyRate", model, CurrencyRate)
ZENDRA_CONTENT_DATE(CUcdSellerContent, u"UcdSellerContent.RevisionDate", model, RevisionDate)
ZENDRA_CONTENT_TEXT(CUcdSellerContent, u"UcdSellerContent.RevisionNumber", model, RevisionNumber)
ZENDRA_CONTENT_TEXT(CUcdSellerContent, u"UcdSellerContent.Creator", model, Creator)
ZENDRA_CONTENT_TEXT(CUcdSellerContent, u"UcdSellerContent.CreatorBase", model, CreatorBase)
ZENDRA_CONTENT_TEXT(CUcdSellerContent, u"UcdSellerContent.GovermentContractInfo", model, GovernmentContractInfo)

STDMETHODIMP CUcdSellerContent::get_Seller(IExtendedOrganizationInfo** value) { return ReturnObject(seller.p, value); }
// Every getter hands back the object cached by Wrap.
STDMETHODIMP CUcdSellerContent::get_Buyer(IExtendedOrganizationInfo** value) { return ReturnObject(buyer.p, value); }
STDMETHODIMP CUcdSellerContent::get_EventContent(IEventContent** value) { return ReturnObject(eventContent.p, value); }
STDMETHODIMP CUcdSellerContent::get_InvoiceCorrectionTable(IInvoiceCorrectionTable** value) {
  return ReturnObject(invoiceCorrectionTable.p, value);
}
STDMETHODIMP CUcdSellerContent::get_AdditionalInfoId(IAdditionalInfoId** value) {
  return ReturnObject(additionalInfoId.p, value);
}
STDMETHODIMP CUcdSellerContent::get_Signers(IValueCollection** value) { return ReturnObject(signers.p, value); }
STDMETHODIMP CUcdSellerContent::get_Invoices(IValueCollection** value) { return ReturnObject(invoices.p, value); }

// The element and its view are added before the out pointer is looked at.
STDMETHODIMP CUcdSellerContent::AddSigner(IExtendedSigner** result) {
  // WrapAndAppend receives the signers collection itself and returns the new view, which also ends
  // up in that collection.
  return RunMember<CUcdSellerContent>(u"UcdSellerContent.AddSigner", [&] {
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IExtendedSigner> signer = CExtendedSigner::WrapAndAppend(signers, model->AddSigner(), readOnly);
    return ReturnObject(signer.p, result);
  });
}

STDMETHODIMP CUcdSellerContent::AddInvoice(IInvoiceForCorrectionInfo** result) {
  return RunMember<CUcdSellerContent>(u"UcdSellerContent.AddInvoice", [&] {
    // The read-only check comes before model->AddInvoice, so a refused call leaves both the model
    // and invoices unchanged.
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IInvoiceForCorrectionInfo> invoice =
        AppendToCollection(invoices.p, CInvoiceForCorrectionInfo::Wrap(model->AddInvoice(), readOnly));
    return ReturnObject(invoice.p, result);
  });
}
