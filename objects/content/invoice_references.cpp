/*
 * Builds the host's views over the earlier invoices a correction refers to, each wrapping a shared
 * model object and a read-only flag. The corrected-invoice view builds one revision view per model
 * revision in Wrap and keeps that collection, which AddInvoiceRevision extends together with the
 * model. Revision dates and numbers, and the corrected invoice's own, go through the shared
 * content macros. The original invoice's members are written by local macros straight into the
 * record's fields. The original invoice also gives an owner a variant form of its view, or a view
 * appended to the owner's collection.
 */
#include "objects/content/invoice_references.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/old/part/invoice_for_correction_info.h"
#include "core/content/old/part/invoice_revision_info.h"
#include "core/content/old/part/original_invoice.h"
#include "foundation/core/utils/datetime.h"
#include "objects/content/content_conventions.h"
#include "objects/content/content_members.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::content::old::part::InvoiceForCorrectionInfo;
using core::zendra::content::old::part::InvoiceRevisionInfo;
using core::zendra::content::old::part::OriginalInvoice;

// ---- CInvoiceForCorrectionInfo

ATL::CComPtr<IInvoiceForCorrectionInfo> CInvoiceForCorrectionInfo::Wrap(std::shared_ptr<InvoiceForCorrectionInfo> info,
                                                                        bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->info = std::move(info);
  // Element i is the view of InvoiceRevisions[i]. Wrap is the only place existing revisions are
  // wrapped, and each get returns this same collection.
  object->invoiceRevisions = CValueCollection::Create();
  for (const std::shared_ptr<InvoiceRevisionInfo>& revision : object->info->InvoiceRevisions)
    AppendToCollection(object->invoiceRevisions.p, CInvoiceRevisionInfo::Wrap(revision, readOnly));
  return itf;
}

ZENDRA_CONTENT_DATE(CInvoiceForCorrectionInfo, u"InvoiceForCorrectionInfo.InvoiceDate", info, InvoiceDate)
ZENDRA_CONTENT_TEXT(CInvoiceForCorrectionInfo, u"InvoiceForCorrectionInfo.InvoiceNumber", info, InvoiceNumber)

STDMETHODIMP CInvoiceForCorrectionInfo::get_InvoiceRevisions(IValueCollection** value) {
  return ReturnObject(invoiceRevisions.p, value);
}

// The revision and its view are added before the out pointer is looked at.
STDMETHODIMP CInvoiceForCorrectionInfo::AddInvoiceRevision(IInvoiceRevisionInfo** result) {
  return RunMember<CInvoiceForCorrectionInfo>(u"InvoiceForCorrectionInfo.AddInvoiceRevision", [&] {
    // The flag is tested before the model adds a revision, so on a read-only info nothing is
    // added. Past the test readOnly is always false, so the new view is writable.
    ThrowIfReadOnly(readOnly);
    ATL::CComPtr<IInvoiceRevisionInfo> revision =
        AppendToCollection(invoiceRevisions.p, CInvoiceRevisionInfo::Wrap(info->AddInvoiceRevision(), readOnly));
    return ReturnObject(revision.p, result);
  });
}

// ---- CInvoiceRevisionInfo

ATL::CComPtr<IInvoiceRevisionInfo> CInvoiceRevisionInfo::Wrap(std::shared_ptr<InvoiceRevisionInfo> revision,
                                                              bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  // The revision view has no children; its members reach revision directly.
  object->revision = std::move(revision);
  return itf;
}

ZENDRA_CONTENT_DATE(CInvoiceRevisionInfo, u"InvoiceRevisionInfo.RevisionDate", revision, RevisionDate)
ZENDRA_CONTENT_TEXT(CInvoiceRevisionInfo, u"InvoiceRevisionInfo.RevisionNumber", revision, RevisionNumber)

// ---- COriginalInvoice

ATL::CComPtr<IOriginalInvoice> COriginalInvoice::Wrap(std::shared_ptr<OriginalInvoice> invoice, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->invoice = std::move(invoice);
  return itf;
}

ATL::CComVariant COriginalInvoice::WrapToVariant(std::shared_ptr<OriginalInvoice> invoice, bool readOnly) {
  // A new view on each call; two views of one record both write into the same object.
  return MakeDispatchVariant(Wrap(std::move(invoice), readOnly));
}

ATL::CComPtr<IOriginalInvoice> COriginalInvoice::WrapAndAppend(IValueCollection* collection,
                                                               std::shared_ptr<OriginalInvoice> invoice,
                                                               bool readOnly) {
  // The new view is appended to the given collection, and the same pointer is returned to the
  // caller.
  return AppendToCollection(collection, Wrap(std::move(invoice), readOnly));
}

// The record has no setters: a put replaces the field, a date with its time
// of day and kind.
#define ZENDRA_ORIGINAL_TEXT(Name)                                                                                   \
  STDMETHODIMP COriginalInvoice::put_##Name(BSTR value) {                                                            \
    return RunContentPut<COriginalInvoice>(u"OriginalInvoice." #Name, readOnly,                                      \
                                           [&] { invoice->Name = FromBstr(value); });                                \
  }                                                                                                                  \
  STDMETHODIMP COriginalInvoice::get_##Name(BSTR* value) {                                                           \
    return RunMember<COriginalInvoice>(u"OriginalInvoice." #Name, [&] { return ReturnText(invoice->Name, value); }); \
  }
// The put stores the DATE through core::utils::DateTime with a fixed second argument, and the get
// turns it back with ToVariantTime. Only the put passes readOnly.
#define ZENDRA_ORIGINAL_DATE(Name)                                                                        \
  STDMETHODIMP COriginalInvoice::put_##Name(DATE value) {                                                 \
    return RunContentPut<COriginalInvoice>(u"OriginalInvoice." #Name, readOnly,                           \
                                           [&] { invoice->Name = core::utils::DateTime(value, 2); });     \
  }                                                                                                       \
  STDMETHODIMP COriginalInvoice::get_##Name(DATE* value) {                                                \
    return RunMember<COriginalInvoice>(u"OriginalInvoice." #Name,                                         \
                                       [&] { return ReturnValue(ToVariantTime(invoice->Name), value); }); \
  }
// Each name is the record's own field, so Number reads and writes invoice->Number, and Date writes
// invoice->Date.
ZENDRA_ORIGINAL_TEXT(Number)
ZENDRA_ORIGINAL_TEXT(InvoiceRevisionNumber)
ZENDRA_ORIGINAL_DATE(Date)
ZENDRA_ORIGINAL_DATE(InvoiceRevisionDate)
#undef ZENDRA_ORIGINAL_DATE
#undef ZENDRA_ORIGINAL_TEXT
