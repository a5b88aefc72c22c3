/*
 * Presents an invoice correction to the host and lets it be filled in. Wrap builds every child
 * view once with the same flag: signer, seller, buyer, the two stored total differences, and three
 * collections filled from the correction's lists through the concrete CValueCollection. Scalar
 * fields go through the correction's own Get and Set methods rather than public members, and the
 * Add methods ask the correction to make each new element before wrapping and appending it. Puts
 * pass the flag to RunContentPut, and each Add method calls ThrowIfReadOnly first.
 */
#include "objects/content/invoice_correction_content.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/old/invoice_correction.h"
#include "foundation/core/utils/datetime.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "objects/content/common_parts.h"
#include "objects/content/content_conventions.h"
#include "objects/content/invoice_correction_table.h"
#include "objects/content/invoice_references.h"
#include "objects/content/organization_details.h"
#include "objects/poa/signer.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::content::old::InvoiceCorrection;
using core::zendra::content::old::part::InvoiceCorrectionItem;
using core::zendra::content::old::part::OriginalInvoice;
using core::zendra::content::old::part::StructedAdditionalInfo;

ATL::CComPtr<IInvoiceCorrectionContent> CInvoiceCorrectionContent::Wrap(std::shared_ptr<InvoiceCorrection> correction,
                                                                        bool readOnly) {
  auto [itf, object] = CreateInstance();
  // The parameter is empty after this move, so everything below reads through object->correction,
  // held as a const reference.
  object->correction = std::move(correction);
  object->readOnly = readOnly;
  const InvoiceCorrection& model = *object->correction;
  object->signer = CSigner::Wrap(model.Signer, readOnly);
  object->seller = CContentOrganizationInfo::Wrap(model.Seller, readOnly);
  object->buyer = CContentOrganizationInfo::Wrap(model.Buyer, readOnly);
  // Both difference views wrap the totals stored in the correction; nothing is computed here,
  // unlike the writable case of CInvoiceContent::Wrap.
  object->totalsInc = CInvoiceTotalsDiff::Wrap(model.TotalsInc, readOnly);
  object->totalsDec = CInvoiceTotalsDiff::Wrap(model.TotalsDec, readOnly);
  // Each collection is filled in the correction's order, so element i views element i of the
  // matching list.
  object->originalInvoices = CValueCollection::Create();
  // OwnObject yields the CValueCollection behind the interface, whose Add takes the CComVariant
  // that each WrapToVariant returns; the Add methods below use WrapAndAppend instead.
  CValueCollection* originals = OwnObject<CValueCollection>(object->originalInvoices.p);
  for (const std::shared_ptr<OriginalInvoice>& invoice : model.OriginalInvoices)
    originals->Add(COriginalInvoice::WrapToVariant(invoice, readOnly));
  object->structedAdditionalInfos = CValueCollection::Create();
  CValueCollection* infos = OwnObject<CValueCollection>(object->structedAdditionalInfos.p);
  for (const std::shared_ptr<StructedAdditionalInfo>& info : model.StructedAdditionalInfos)
    infos->Add(CStructedAdditionalInfo::WrapToVariant(info, readOnly));
  object->items = CValueCollection::Create();
  CValueCollection* rows = OwnObject<CValueCollection>(object->items.p);
  for (const std::shared_ptr<InvoiceCorrectionItem>& item : model.Items)
    rows->Add(CInvoiceCorrectionItem::WrapToVariant(item, readOnly));
  return itf;
}

STDMETHODIMP CInvoiceCorrectionContent::get_Type(BSTR* value) {
  // The constant type text, the same for every correction.
  return RunMember<CInvoiceCorrectionContent>(u"InvoiceCorrectionContent.Type",
                                              [&] { return ReturnText("InvoiceCorrectionContent", value); });
}

// The version is fixed: any text is accepted and ignored, read-only or not.
STDMETHODIMP CInvoiceCorrectionContent::put_InvoiceVersion(BSTR) { return S_OK; }

STDMETHODIMP CInvoiceCorrectionContent::get_InvoiceVersion(BSTR* value) {
  // Taken from the static InvoiceCorrection::GetInvoiceVersion, not from this correction, so every
  // correction reports the same version.
  return RunMember<CInvoiceCorrectionContent>(u"InvoiceCorrectionContent.InvoiceVersion", [&] {
    return ReturnText(InvoiceCorrection::GetInvoiceVersion(), value);
  });
}

// Unlike the invoice's macros, these call the correction's Set and Get methods, with FromBstr and
// ReturnText doing the BSTR conversion.
#define ZENDRA_CORRECTION_TEXT(Name)                                                                         \
  STDMETHODIMP CInvoiceCorrectionContent::put_##Name(BSTR value) {                                           \
    return RunContentPut<CInvoiceCorrectionContent>(u"InvoiceCorrectionContent." #Name, readOnly,            \
                                                    [&] { correction->Set##Name(FromBstr(value)); });        \
  }                                                                                                          \
  STDMETHODIMP CInvoiceCorrectionContent::get_##Name(BSTR* value) {                                          \
    return RunMember<CInvoiceCorrectionContent>(u"InvoiceCorrectionContent." #Name,                          \
                                                [&] { return ReturnText(correction->Get##Name(), value); }); \
  }

// The puts of the two dates report under "InvoiceContentCorrection.", their
// gets under "InvoiceCorrectionContent.", both with the shorter member name.
#define ZENDRA_CORRECTION_DATE(Name, Short)                                                                           \
  STDMETHODIMP CInvoiceCorrectionContent::put_##Name(DATE value) {                                                    \
    return RunContentPut<CInvoiceCorrectionContent>(u"InvoiceContentCorrection." #Short, readOnly,                    \
                                                    [&] { correction->Set##Name(core::utils::DateTime(value, 2)); }); \
  }                                                                                                                   \
  STDMETHODIMP CInvoiceCorrectionContent::get_##Name(DATE* value) {                                                   \
    return RunMember<CInvoiceCorrectionContent>(u"InvoiceCorrectionContent." #Short, [&] {                            \
      return ReturnValue(ToVariantTime(correction->Get##Name()), value);                                              \
    });                                                                                                               \
  }

// Three texts and two dates; the second macro argument names the date in its context texts, so
// InvoiceCorrectionDate reports as CorrectionDate.
ZENDRA_CORRECTION_TEXT(InvoiceCorrectionNumber)
ZENDRA_CORRECTION_TEXT(InvoiceCorrectionRevisionNumber)
ZENDRA_CORRECTION_DATE(InvoiceCorrectionDate, CorrectionDate)
ZENDRA_CORRECTION_DATE(InvoiceCorrectionRevisionDate, CorrectionRevisionDate)
ZENDRA_CORRECTION_TEXT(Currency)

#undef ZENDRA_CORRECTION_DATE
#undef ZENDRA_CORRECTION_TEXT

STDMETHODIMP CInvoiceCorrectionContent::get_Seller(IContentOrganizationInfo** value) {
  // The party and signer getters return the views made in Wrap, the same objects on every call.
  return ReturnObject(seller.p, value);
}
STDMETHODIMP CInvoiceCorrectionContent::get_Buyer(IContentOrganizationInfo** value) {
  return ReturnObject(buyer.p, value);
}
STDMETHODIMP CInvoiceCorrectionContent::get_Signer(ISigner** value) { return ReturnObject(signer.p, value); }
STDMETHODIMP CInvoiceCorrectionContent::get_Items(IValueCollection** value) { return ReturnObject(items.p, value); }
// TotalsInc and TotalsDec are separate views over the correction's two stored differences.
STDMETHODIMP CInvoiceCorrectionContent::get_TotalsInc(IInvoiceTotalsDiff** value) {
  return ReturnObject(totalsInc.p, value);
}
STDMETHODIMP CInvoiceCorrectionContent::get_TotalsDec(IInvoiceTotalsDiff** value) {
  return ReturnObject(totalsDec.p, value);
}
STDMETHODIMP CInvoiceCorrectionContent::get_StructedAdditionalInfos(IValueCollection** value) {
  return ReturnObject(structedAdditionalInfos.p, value);
}
STDMETHODIMP CInvoiceCorrectionContent::get_OriginalInvoices(IValueCollection** value) {
  return ReturnObject(originalInvoices.p, value);
}

// Only stored: the correction reads it when a line is added or changes.
STDMETHODIMP CInvoiceCorrectionContent::put_ManualInitialization(VARIANT_BOOL value) {
  return RunContentPut<CInvoiceCorrectionContent>(u"InvoiceCorrectionContent.ManualInitialization", readOnly,
                                                  [&] { correction->SetManualInitialization(FromVariantBool(value)); });
}

STDMETHODIMP CInvoiceCorrectionContent::get_ManualInitialization(VARIANT_BOOL* value) {
  // Reads the flag back from the correction and converts it with ToVariantBool.
  return RunMember<CInvoiceCorrectionContent>(u"InvoiceCorrectionContent.ManualInitialization", [&] {
    return ReturnValue(ToVariantBool(correction->GetManualInitialization()), value);
  });
}

// The correction makes and appends each element (a line is connected to the
// totals unless ManualInitialization is set); its view follows, before the
// out pointer is looked at.
STDMETHODIMP CInvoiceCorrectionContent::AddItem(IInvoiceCorrectionItem** result) {
  // Errors report under AddInvoiceCorrectionItem. The flag is checked before correction->AddItem
  // runs, so a read-only correction gains no line in the model or the collection.
  return RunMember<CInvoiceCorrectionContent>(u"InvoiceCorrectionContent.AddInvoiceCorrectionItem", [&] {
    ThrowIfReadOnly(readOnly);
    // correction->AddItem returns the new line, which WrapAndAppend wraps with this view's flag
    // and appends last in the collection.
    ATL::CComPtr<IInvoiceCorrectionItem> view =
        CInvoiceCorrectionItem::WrapAndAppend(items, correction->AddItem(), readOnly);
    return ReturnObject(view.p, result);
  });
}

STDMETHODIMP CInvoiceCorrectionContent::AddStructedAdditionalInfo(IStructedAdditionalInfo** result) {
  return RunMember<CInvoiceCorrectionContent>(u"InvoiceCorrectionContent.AddStructedAdditionalInfo", [&] {
    ThrowIfReadOnly(readOnly);
    // The correction builds the new entry from two default-constructed std::string arguments and
    // appends it to its list before the view is made.
    ATL::CComPtr<IStructedAdditionalInfo> view = CStructedAdditionalInfo::WrapAndAppend(
        structedAdditionalInfos, correction->AddStructedAdditionalInfo(std::string(), std::string()), readOnly);
    return ReturnObject(view.p, result);
  });
}

// One original invoice at most, counting one that came with the document.
STDMETHODIMP CInvoiceCorrectionContent::AddOriginalInvoice(IOriginalInvoice** result) {
  // Example: a correction loaded with one original invoice has a non-empty list, so the call
  // throws E_ZENDRA_CLIENT_ORIGINAL_INVOICE and nothing is appended; on an empty list the first
  // call adds one and any later call throws.
  return RunMember<CInvoiceCorrectionContent>(u"InvoiceCorrectionContent.AddOriginalInvoice", [&] {
    ThrowIfReadOnly(readOnly);
    // The check reads the correction's own list, which Wrap also used to fill the collection, and
    // runs before AddOriginalInvoice, so a refused call changes neither.
    if (!correction->GetOriginalInvoices().empty())
      throw core::utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_ORIGINAL_INVOICE);
    ATL::CComPtr<IOriginalInvoice> view =
        COriginalInvoice::WrapAndAppend(originalInvoices, correction->AddOriginalInvoice(), readOnly);
    return ReturnObject(view.p, result);
  });
}
