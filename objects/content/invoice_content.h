#pragma once

// The host's view of an invoice of the older format ("5.02"): its dates,
// numbers and currency, its parties, signer and totals, and its payment
// documents, lines and structured additional information.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::old {
class Invoice;
}

class CInvoiceContent : public ComClassBase<CInvoiceContent, IInvoiceContent> {
 public:
  // Every child is made here with the same flag, except the totals: a
  // read-only invoice shows its stored totals, a writable one the sums of its
  // lines at this moment, which later lines do not change.
  static ATL::CComPtr<IInvoiceContent> Wrap(std::shared_ptr<core::zendra::content::old::Invoice> invoice,
                                            bool readOnly);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(put_InvoiceVersion)(BSTR value) override;
  STDMETHOD(get_InvoiceVersion)(BSTR* value) override;
  STDMETHOD(put_Date)(DATE value) override;
  STDMETHOD(get_Date)(DATE* value) override;
  STDMETHOD(put_Number)(BSTR value) override;
  STDMETHOD(get_Number)(BSTR* value) override;
  STDMETHOD(put_Currency)(BSTR value) override;
  STDMETHOD(get_Currency)(BSTR* value) override;
  STDMETHOD(put_InvoiceRevisionDate)(DATE value) override;
  STDMETHOD(get_InvoiceRevisionDate)(DATE* value) override;
  STDMETHOD(put_InvoiceRevisionNumber)(BSTR value) override;
  STDMETHOD(get_InvoiceRevisionNumber)(BSTR* value) override;
  STDMETHOD(get_Seller)(IContentOrganizationInfo** value) override;
  STDMETHOD(get_Buyer)(IContentOrganizationInfo** value) override;
  STDMETHOD(get_Shipper)(IContentShipperOrConsignee** value) override;
  STDMETHOD(get_Consignee)(IContentShipperOrConsignee** value) override;
  STDMETHOD(get_Signer)(ISigner** value) override;
  STDMETHOD(get_Totals)(IInvoiceTotals** value) override;
  STDMETHOD(get_PaymentDocuments)(IValueCollection** value) override;
  STDMETHOD(get_Items)(IValueCollection** value) override;
  STDMETHOD(get_StructedAdditionalInfos)(IValueCollection** value) override;
  STDMETHOD(AddPaymentDocument)(IPaymentDocument** result) override;
  STDMETHOD(AddItem)(IInvoiceItem** result) override;
  STDMETHOD(AddStructedAdditionalInfo)(IStructedAdditionalInfo** result) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::Invoice> invoice;
  ATL::CComPtr<IInvoiceTotals> totals;
  ATL::CComPtr<ISigner> signer;
  ATL::CComPtr<IContentOrganizationInfo> seller;
  ATL::CComPtr<IContentOrganizationInfo> buyer;
  ATL::CComPtr<IContentShipperOrConsignee> shipper;
  ATL::CComPtr<IContentShipperOrConsignee> consignee;
  ATL::CComPtr<IValueCollection> paymentDocuments;
  ATL::CComPtr<IValueCollection> structedAdditionalInfos;
  ATL::CComPtr<IValueCollection> items;
};
