/*
 * Presents an older-format invoice to the host and lets it fill one in. Wrap builds the whole tree
 * of child views once from the invoice's parts and lists, and the getters only hand those views
 * back. Scalar fields are public members of Invoice, read and assigned by two macros whose puts
 * pass the flag to RunContentPut. Each Add method grows a model list and its matching collection
 * together, keeping element i of the collection a view of element i of the list.
 */
#include "objects/content/invoice_content.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/old/invoice.h"
#include "core/content/old/part/invoice_item.h"
#include "core/content/old/part/invoice_totals.h"
#include "foundation/core/utils/datetime.h"
#include "objects/content/common_parts.h"
#include "objects/content/content_conventions.h"
#include "objects/content/invoice_table.h"
#include "objects/content/organization_details.h"
#include "objects/poa/signer.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::content::old::Invoice;
using core::zendra::content::old::part::InvoiceItem;
using core::zendra::content::old::part::PaymentDocument;
using core::zendra::content::old::part::StructedAdditionalInfo;

ATL::CComPtr<IInvoiceContent> CInvoiceContent::Wrap(std::shared_ptr<Invoice> invoice, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->invoice = std::move(invoice);
  // The parameter is empty after the move above, so the model must be read through
  // object->invoice.
  Invoice& model = *object->invoice;
  // CInvoiceTotals::Wrap takes no flag. CalculateTotals runs only for a writable invoice, and only
  // here: with lines of 100 and 50 the view shows 150, and it still shows 150 after AddItem adds a
  // line of 30.
  object->totals = CInvoiceTotals::Wrap(readOnly ? model.Totals : model.CalculateTotals());
  object->signer = CSigner::Wrap(model.Signer, readOnly);
  object->seller = CContentOrganizationInfo::Wrap(model.Seller, readOnly);
  object->buyer = CContentOrganizationInfo::Wrap(model.Buyer, readOnly);
  object->shipper = CContentShipperOrConsignee::Wrap(model.Shipper, readOnly);
  object->consignee = CContentShipperOrConsignee::Wrap(model.Consignee, readOnly);
  // Each of the three collections is filled in model order, one view per element, each with this
  // invoice's flag.
  object->paymentDocuments = CValueCollection::Create();
  for (const std::shared_ptr<PaymentDocument>& document : model.PaymentDocuments)
    AppendToCollection(object->paymentDocuments, CPaymentDocument::Wrap(document, readOnly));
  object->structedAdditionalInfos = CValueCollection::Create();
  for (const std::shared_ptr<StructedAdditionalInfo>& info : model.StructedAdditionalInfos)
    AppendToCollection(object->structedAdditionalInfos, CStructedAdditionalInfo::Wrap(info, readOnly));
  object->items = CValueCollection::Create();
  for (const std::shared_ptr<InvoiceItem>& item : model.Items)
    AppendToCollection(object->items, CInvoiceItem::Wrap(item, readOnly));
  return itf;
}

STDMETHODIMP CInvoiceContent::get_Type(BSTR* value) {
  // The constant type text, independent of the invoice's contents.
  return RunMember<CInvoiceContent>(u"InvoiceContent.Type", [&] { return ReturnText("InvoiceContent", value); });
}

// The version is fixed: any text is accepted and ignored, read-only or not.
STDMETHODIMP CInvoiceContent::put_InvoiceVersion(BSTR) { return S_OK; }

STDMETHODIMP CInvoiceContent::get_InvoiceVersion(BSTR* value) {
  // The literal is returned whatever the invoice holds, since put_InvoiceVersion stores nothing.
  return RunMember<CInvoiceContent>(u"InvoiceContent.InvoiceVersion", [&] { return ReturnText("5.02", value); });
}

// The invoice's fields are assigned in place; a date replaces the whole value.
#define ZENDRA_INVOICE_DATE(Name)                                                                        \
  STDMETHODIMP CInvoiceContent::put_##Name(DATE value) {                                                 \
    return RunContentPut<CInvoiceContent>(u"InvoiceContent." #Name, readOnly,                            \
                                          [&] { invoice->Name = core::utils::DateTime(value, 2); });     \
  }                                                                                                      \
  STDMETHODIMP CInvoiceContent::get_##Name(DATE* value) {                                                \
    return RunMember<CInvoiceContent>(u"InvoiceContent." #Name,                                          \
                                      [&] { return ReturnValue(ToVariantTime(invoice->Name), value); }); \
  }

// The put converts the BSTR with FromBstr and assigns it to the member of the same name; the get
// hands that member to ReturnText.
#define ZENDRA_INVOICE_TEXT(Name)                                                                                  \
  STDMETHODIMP CInvoiceContent::put_##Name(BSTR value) {                                                           \
    return RunContentPut<CInvoiceContent>(u"InvoiceContent." #Name, readOnly,                                      \
                                          [&] { invoice->Name = FromBstr(value); });                               \
  }                                                                                                                \
  STDMETHODIMP CInvoiceContent::get_##Name(BSTR* value) {                                                          \
    return RunMember<CInvoiceContent>(u"InvoiceContent." #Name, [&] { return ReturnText(invoice->Name, value); }); \
  }

// Each context text joins u"InvoiceContent." and the stringized name into one literal, for example
// InvoiceContent.Date.
ZENDRA_INVOICE_DATE(Date)
ZENDRA_INVOICE_TEXT(Number)
ZENDRA_INVOICE_TEXT(Currency)
ZENDRA_INVOICE_DATE(InvoiceRevisionDate)
ZENDRA_INVOICE_TEXT(InvoiceRevisionNumber)

#undef ZENDRA_INVOICE_TEXT
#undef ZENDRA_INVOICE_DATE

STDMETHODIMP CInvoiceContent::get_Seller(IContentOrganizationInfo** value) { return ReturnObject(seller.p, value); }
// Each party getter hands back the view made in Wrap, the same object on every call; nothing is
// rebuilt here.
STDMETHODIMP CInvoiceContent::get_Buyer(IContentOrganizationInfo** value) { return ReturnObject(buyer.p, value); }
STDMETHODIMP CInvoiceContent::get_Shipper(IContentShipperOrConsignee** value) { return ReturnObject(shipper.p, value); }
STDMETHODIMP CInvoiceContent::get_Consignee(IContentShipperOrConsignee** value) {
  return ReturnObject(consignee.p, value);
}
STDMETHODIMP CInvoiceContent::get_Signer(ISigner** value) { return ReturnObject(signer.p, value); }
// The totals view is the one fixed in Wrap, not recomputed on read.
STDMETHODIMP CInvoiceContent::get_Totals(IInvoiceTotals** value) { return ReturnObject(totals.p, value); }
STDMETHODIMP CInvoiceContent::get_PaymentDocuments(IValueCollection** value) {
  // These collection getters return the collections that the Add methods below append to.
  return ReturnObject(paymentDocuments.p, value);
}
STDMETHODIMP CInvoiceContent::get_Items(IValueCollection** value) { return ReturnObject(items.p, value); }
STDMETHODIMP CInvoiceContent::get_StructedAdditionalInfos(IValueCollection** value) {
  return ReturnObject(structedAdditionalInfos.p, value);
}

// Each Add method makes the element with the model's defaults, appends it,
// then its view, before the out pointer is looked at; the totals stay.
STDMETHODIMP CInvoiceContent::AddPaymentDocument(IPaymentDocument** result) {
  // ThrowIfReadOnly runs before anything is created, so a read-only invoice gains neither a model
  // element nor a view.
  return RunMember<CInvoiceContent>(u"InvoiceContent.AddPaymentDocument", [&] {
    ThrowIfReadOnly(readOnly);
    auto document = std::make_shared<PaymentDocument>();
    // The model list is extended before the view is made and appended, so both grow by one and the
    // new view is last in the collection.
    invoice->PaymentDocuments.push_back(document);
    ATL::CComPtr<IPaymentDocument> view = CPaymentDocument::WrapAndAppend(paymentDocuments, document, readOnly);
    return ReturnObject(view.p, result);
  });
}

STDMETHODIMP CInvoiceContent::AddItem(IInvoiceItem** result) {
  // Errors here report under InvoiceContent.AddInvoiceItem, not under the method's own name.
  return RunMember<CInvoiceContent>(u"InvoiceContent.AddInvoiceItem", [&] {
    ThrowIfReadOnly(readOnly);
    auto item = std::make_shared<InvoiceItem>();
    invoice->Items.push_back(item);
    ATL::CComPtr<IInvoiceItem> view = CInvoiceItem::WrapAndAppend(items, item, readOnly);
    return ReturnObject(view.p, result);
  });
}

STDMETHODIMP CInvoiceContent::AddStructedAdditionalInfo(IStructedAdditionalInfo** result) {
  return RunMember<CInvoiceContent>(u"InvoiceContent.AddStructedAdditionalInfo", [&] {
    // Same order as AddPaymentDocument: flag check, new default element in the model list, then
    // its view in the collection.
    ThrowIfReadOnly(readOnly);
    auto info = std::make_shared<StructedAdditionalInfo>();
    invoice->StructedAdditionalInfos.push_back(info);
    ATL::CComPtr<IStructedAdditionalInfo> view =
        CStructedAdditionalInfo::WrapAndAppend(structedAdditionalInfos, info, readOnly);
    return ReturnObject(view.p, result);
  });
}
