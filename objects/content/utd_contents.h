#pragma once

// The host's views of the two titles of a universal transfer document. The
// seller title is read from a received document and filled in a document to
// send; the buyer title is only ever read.

#include <cstdint>
#include <memory>
#include <string>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlcomcli.h"

namespace core::zendra::content::old {
class UtdSellerTitle;
class UtdBuyerTitle;
}  // namespace core::zendra::content::old

// The function of a transfer or correction document by name: the empty text
// for a code without one; a name is matched byte for byte, and one that
// matches nothing raises E_UNSUPPORTED_ENUM_VALUE with the text.
std::string DocumentFunctionText(std::int32_t code);
std::int32_t DocumentFunctionFromBstr(BSTR name);

class CUtdSellerContent : public ComClassBase<CUtdSellerContent, IUtdSellerContent> {
 public:
  // Every part, signer and payment document is wrapped here with the flag.
  static ATL::CComPtr<IUtdSellerContent> Wrap(const std::shared_ptr<core::zendra::content::old::UtdSellerTitle>& model,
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
  STDMETHOD(get_Shipper)(IShipper** value) override;
  STDMETHOD(get_Consignee)(IExtendedOrganizationInfo** value) override;
  STDMETHOD(get_InvoiceTable)(IInvoiceTable** value) override;
  STDMETHOD(get_Currency)(BSTR* value) override;
  STDMETHOD(put_Currency)(BSTR value) override;
  STDMETHOD(get_CurrencyRate)(BSTR* value) override;
  STDMETHOD(put_CurrencyRate)(BSTR value) override;
  STDMETHOD(get_RevisionDate)(DATE* value) override;
  STDMETHOD(put_RevisionDate)(DATE value) override;
  STDMETHOD(get_RevisionNumber)(BSTR* value) override;
  STDMETHOD(put_RevisionNumber)(BSTR value) override;
  STDMETHOD(get_AdditionalInfoId)(IAdditionalInfoId** value) override;
  STDMETHOD(get_TransferInfo)(ITransferInfo** value) override;
  STDMETHOD(get_Creator)(BSTR* value) override;
  STDMETHOD(put_Creator)(BSTR value) override;
  STDMETHOD(get_CreatorBase)(BSTR* value) override;
  STDMETHOD(put_CreatorBase)(BSTR value) override;
  STDMETHOD(get_Signers)(IValueCollection** value) override;
  STDMETHOD(get_PaymentDocuments)(IValueCollection** value) override;
  STDMETHOD(get_GovernmentContractInfo)(BSTR* value) override;
  STDMETHOD(put_GovernmentContractInfo)(BSTR value) override;
  // A second name of the same field, reported under its own context.
  STDMETHOD(get_GovermentContractInfo)(BSTR* value) override;
  STDMETHOD(put_GovermentContractInfo)(BSTR value) override;
  STDMETHOD(AddSigner)(IExtendedSigner** result) override;
  STDMETHOD(AddPaymentDocument)(IPaymentDocument** result) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::UtdSellerTitle> model;
  ATL::CComPtr<IExtendedOrganizationInfo> seller;
  ATL::CComPtr<IExtendedOrganizationInfo> buyer;
  ATL::CComPtr<IExtendedOrganizationInfo> consignee;
  ATL::CComPtr<IShipper> shipper;
  ATL::CComPtr<IInvoiceTable> invoiceTable;
  ATL::CComPtr<IAdditionalInfoId> additionalInfoId;
  ATL::CComPtr<ITransferInfo> transferInfo;
  ATL::CComPtr<IValueCollection> signers;
  ATL::CComPtr<IValueCollection> paymentDocuments;
};

class CUtdBuyerContent : public ComClassBase<CUtdBuyerContent, IUtdBuyerContent> {
 public:
  static ATL::CComPtr<IUtdBuyerContent> Wrap(const std::shared_ptr<core::zendra::content::old::UtdBuyerTitle>& model,
                                             bool readOnly);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_Creator)(BSTR* value) override;
  STDMETHOD(put_Creator)(BSTR value) override;
  STDMETHOD(get_CreatorBase)(BSTR* value) override;
  STDMETHOD(put_CreatorBase)(BSTR value) override;
  STDMETHOD(get_OperationCode)(BSTR* value) override;
  STDMETHOD(put_OperationCode)(BSTR value) override;
  STDMETHOD(get_OperationContent)(BSTR* value) override;
  STDMETHOD(put_OperationContent)(BSTR value) override;
  STDMETHOD(get_AcceptanceDate)(DATE* value) override;
  STDMETHOD(put_AcceptanceDate)(DATE value) override;
  STDMETHOD(get_employee)(IEmployee** value) override;
  STDMETHOD(get_OtherIssuer)(IOtherIssuer** value) override;
  STDMETHOD(get_AdditionalInfoId)(IAdditionalInfoId** value) override;
  STDMETHOD(get_Signers)(IValueCollection** value) override;
  STDMETHOD(AddSigner)(IExtendedSigner** result) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::UtdBuyerTitle> model;
  ATL::CComPtr<IEmployee> employee;
  ATL::CComPtr<IOtherIssuer> otherIssuer;
  ATL::CComPtr<IAdditionalInfoId> additionalInfoId;
  ATL::CComPtr<IValueCollection> signers;
};
