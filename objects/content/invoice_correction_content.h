#pragma once

// The host's view of an invoice correction of the older format ("5.02"): its
// numbers, dates and currency, parties and signer, the totals of the
// increase and the decrease, its lines, its structured additional
// information and the one invoice it corrects.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::old {
class InvoiceCorrection;
}

class CInvoiceCorrectionContent : public ComClassBase<CInvoiceCorrectionContent, IInvoiceCorrectionContent> {
 public:
  // Every child is made here with the same flag; the two totals views show
  // the correction's own totals as they are at each read.
  static ATL::CComPtr<IInvoiceCorrectionContent> Wrap(
      std::shared_ptr<core::zendra::content::old::InvoiceCorrection> correction, bool readOnly);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(put_InvoiceVersion)(BSTR value) override;
  STDMETHOD(get_InvoiceVersion)(BSTR* value) override;
  STDMETHOD(put_InvoiceCorrectionNumber)(BSTR value) override;
  STDMETHOD(get_InvoiceCorrectionNumber)(BSTR* value) override;
  STDMETHOD(put_InvoiceCorrectionRevisionNumber)(BSTR value) override;
  STDMETHOD(get_InvoiceCorrectionRevisionNumber)(BSTR* value) override;
  STDMETHOD(put_InvoiceCorrectionDate)(DATE value) override;
  STDMETHOD(get_InvoiceCorrectionDate)(DATE* value) override;
  STDMETHOD(put_InvoiceCorrectionRevisionDate)(DATE value) override;
  STDMETHOD(get_InvoiceCorrectionRevisionDate)(DATE* value) override;
  STDMETHOD(put_Currency)(BSTR value) override;
  STDMETHOD(get_Currency)(BSTR* value) override;
  STDMETHOD(get_Seller)(IContentOrganizationInfo** value) override;
  STDMETHOD(get_Buyer)(IContentOrganizationInfo** value) override;
  STDMETHOD(get_Signer)(ISigner** value) override;
  STDMETHOD(get_Items)(IValueCollection** value) override;
  STDMETHOD(get_TotalsInc)(IInvoiceTotalsDiff** value) override;
  STDMETHOD(get_TotalsDec)(IInvoiceTotalsDiff** value) override;
  STDMETHOD(get_StructedAdditionalInfos)(IValueCollection** value) override;
  STDMETHOD(get_OriginalInvoices)(IValueCollection** value) override;
  STDMETHOD(put_ManualInitialization)(VARIANT_BOOL value) override;
  STDMETHOD(get_ManualInitialization)(VARIANT_BOOL* value) override;
  STDMETHOD(AddItem)(IInvoiceCorrectionItem** result) override;
  STDMETHOD(AddStructedAdditionalInfo)(IStructedAdditionalInfo** result) override;
  STDMETHOD(AddOriginalInvoice)(IOriginalInvoice** result) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::InvoiceCorrection> correction;
  ATL::CComPtr<ISigner> signer;
  ATL::CComPtr<IContentOrganizationInfo> seller;
  ATL::CComPtr<IContentOrganizationInfo> buyer;
  ATL::CComPtr<IInvoiceTotalsDiff> totalsInc;
  ATL::CComPtr<IInvoiceTotalsDiff> totalsDec;
  ATL::CComPtr<IValueCollection> originalInvoices;
  ATL::CComPtr<IValueCollection> structedAdditionalInfos;
  ATL::CComPtr<IValueCollection> items;
};
