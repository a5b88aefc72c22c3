#pragma once

// The host's views of the earlier documents that a correction refers to: the
// corrected invoice with its revisions, and the original invoice of an
// invoice correction.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlcomcli.h"

namespace core::zendra::content::old::part {
struct InvoiceForCorrectionInfo;
struct InvoiceRevisionInfo;
struct OriginalInvoice;
}  // namespace core::zendra::content::old::part

class CInvoiceForCorrectionInfo : public ComClassBase<CInvoiceForCorrectionInfo, IInvoiceForCorrectionInfo> {
 public:
  // The revisions' views are made here, with the same flag, and kept.
  static ATL::CComPtr<IInvoiceForCorrectionInfo> Wrap(
      std::shared_ptr<core::zendra::content::old::part::InvoiceForCorrectionInfo> info, bool readOnly);

  STDMETHOD(get_InvoiceDate)(DATE* value) override;
  STDMETHOD(put_InvoiceDate)(DATE value) override;
  STDMETHOD(get_InvoiceNumber)(BSTR* value) override;
  STDMETHOD(put_InvoiceNumber)(BSTR value) override;
  STDMETHOD(get_InvoiceRevisions)(IValueCollection** value) override;
  STDMETHOD(AddInvoiceRevision)(IInvoiceRevisionInfo** result) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::InvoiceForCorrectionInfo> info;
  ATL::CComPtr<IValueCollection> invoiceRevisions;
};

class CInvoiceRevisionInfo : public ComClassBase<CInvoiceRevisionInfo, IInvoiceRevisionInfo> {
 public:
  static ATL::CComPtr<IInvoiceRevisionInfo> Wrap(
      std::shared_ptr<core::zendra::content::old::part::InvoiceRevisionInfo> revision, bool readOnly);

  STDMETHOD(get_RevisionDate)(DATE* value) override;
  STDMETHOD(put_RevisionDate)(DATE value) override;
  STDMETHOD(get_RevisionNumber)(BSTR* value) override;
  STDMETHOD(put_RevisionNumber)(BSTR value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::InvoiceRevisionInfo> revision;
};

// A plain record: puts write its fields in place.
class COriginalInvoice : public ComClassBase<COriginalInvoice, IOriginalInvoice> {
 public:
  static ATL::CComPtr<IOriginalInvoice> Wrap(std::shared_ptr<core::zendra::content::old::part::OriginalInvoice> invoice,
                                             bool readOnly);
  // An owner's collection element: VT_DISPATCH of a new view.
  static ATL::CComVariant WrapToVariant(std::shared_ptr<core::zendra::content::old::part::OriginalInvoice> invoice,
                                        bool readOnly);
  // A new view of an invoice just added to the owner's list, appended to the
  // owner's collection.
  static ATL::CComPtr<IOriginalInvoice> WrapAndAppend(
      IValueCollection* collection, std::shared_ptr<core::zendra::content::old::part::OriginalInvoice> invoice,
      bool readOnly);

  STDMETHOD(put_Number)(BSTR value) override;
  STDMETHOD(get_Number)(BSTR* value) override;
  STDMETHOD(put_InvoiceRevisionNumber)(BSTR value) override;
  STDMETHOD(get_InvoiceRevisionNumber)(BSTR* value) override;
  STDMETHOD(put_Date)(DATE value) override;
  STDMETHOD(get_Date)(DATE* value) override;
  STDMETHOD(put_InvoiceRevisionDate)(DATE value) override;
  STDMETHOD(get_InvoiceRevisionDate)(DATE* value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::OriginalInvoice> invoice;
};
