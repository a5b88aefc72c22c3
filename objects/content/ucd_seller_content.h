/*
 * Declares the view of the seller title of a universal correction document. It keeps the read-only
 * flag and shared ownership of the title, cached views of the seller, buyer, event content,
 * invoice correction table and additional-information id, and two collections for signers and
 * corrected invoices.
 */
#pragma once

// The host's view of the seller title of a universal correction document,
// read from a received document or filled in a document to send.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlcomcli.h"

namespace core::zendra::content::old {
// Forward-declared only; the implementation includes the full title class.
class UcdSellerTitle;
}

// The view's parts are fixed once Wrap has run; the two collections are the only parts that grow
// after that.
class CUcdSellerContent : public ComClassBase<CUcdSellerContent, IUcdSellerContent> {
 public:
  // Every part, signer and corrected invoice is wrapped here with the flag.
  static ATL::CComPtr<IUcdSellerContent> Wrap(const std::shared_ptr<core::zendra::content::old::UcdSellerTitle>& model,
                                              bool readOnly);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_Function)(BSTR* value) override;
  STDMETHOD(put_Function)(BSTR value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(put_Name)(BSTR value) override;
  STDMETHOD(get_Date)(DATE* value) override;
  STDMETHOD(put_Date)(DATE value) override;
  STDMETHOD(get_Number)(BSTR* value) override;
  STDMETHOD(put_Number)(BSTR value) override;
  STDMETHOD(get_Seller)(IExtendedOrganizationInfo** value) override;
  STDMETHOD(get_Buyer)(IExtendedOrganizationInfo** value) override;
  STDMETHOD(get_EventContent)(IEventContent** value) override;
  STDMETHOD(get_InvoiceCorrectionTable)(IInvoiceCorrectionTable** value) override;
  STDMETHOD(get_Currency)(BSTR* value) override;
  STDMETHOD(put_Currency)(BSTR value) override;
  STDMETHOD(get_CurrencyRate)(BSTR* value) override;
  STDMETHOD(put_CurrencyRate)(BSTR value) override;
  STDMETHOD(get_RevisionDate)(DATE* value) override;
  STDMETHOD(put_RevisionDate)(DATE value) override;
  STDMETHOD(get_RevisionNumber)(BSTR* value) override;
  STDMETHOD(put_RevisionNumber)(BSTR value) override;
  STDMETHOD(get_AdditionalInfoId)(IAdditionalInfoId** value) override;
  STDMETHOD(get_Creator)(BSTR* value) override;
  STDMETHOD(put_Creator)(BSTR value) override;
  STDMETHOD(get_CreatorBase)(BSTR* value) override;
  STDMETHOD(put_CreatorBase)(BSTR value) override;
  // Reported as "UcdSellerContent.GovermentContractInfo".
  STDMETHOD(get_GovernmentContractInfo)(BSTR* value) override;
  STDMETHOD(put_GovernmentContractInfo)(BSTR value) override;
  STDMETHOD(get_Signers)(IValueCollection** value) override;
  STDMETHOD(get_Invoices)(IValueCollection** value) override;
  STDMETHOD(AddSigner)(IExtendedSigner** result) override;
  STDMETHOD(AddInvoice)(IInvoiceForCorrectionInfo** result) override;

 private:
  // Defaults to false until Wrap stores its argument.
  bool readOnly = false;
  // Shares the title with the code that called Wrap.
  std::shared_ptr<core::zendra::content::old::UcdSellerTitle> model;
  ATL::CComPtr<IExtendedOrganizationInfo> seller;
  ATL::CComPtr<IExtendedOrganizationInfo> buyer;
  ATL::CComPtr<IEventContent> eventContent;
  ATL::CComPtr<IAdditionalInfoId> additionalInfoId;
  ATL::CComPtr<IInvoiceCorrectionTable> invoiceCorrectionTable;
  // Signer views, stored as VARIANT elements and extended by AddSigner.
  ATL::CComPtr<IValueCollection> signers;
  // Views of invoices being corrected, extended by AddInvoice.
  ATL::CComPtr<IValueCollection> invoices;
};
