/*
 * Declares the COM views of the TovTorg seller and buyer titles. Each co-owns its title model and
 * holds ready-made child interfaces in fields, which its Wrap fills and its getters return. The
 * Add methods append to the collection fields after wrapping.
 */
#pragma once

// The two titles of a TovTorg goods-transfer waybill. Their parts and
// collections are made once, when the title is wrapped, with the title's
// read-only flag.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::old {
// Forward declarations suffice because the header names the models only inside shared_ptr.
class TovTorgSellerTitle;
class TovTorgBuyerTitle;
}  // namespace core::zendra::content::old

// Seller title view holding the five party views, the table, transfer info, additional info id and
// two collections.
class CTovTorgSellerContent : public ComClassBase<CTovTorgSellerContent, ITovTorgSellerContent> {
 public:
  // Takes the model by const reference and copies the pointer, so the caller and the view share
  // the title.
  static ATL::CComPtr<ITovTorgSellerContent> Wrap(
      const std::shared_ptr<core::zendra::content::old::TovTorgSellerTitle>& model, bool readOnly);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_Seller)(IExtendedOrganizationInfo** value) override;
  STDMETHOD(get_Buyer)(IExtendedOrganizationInfo** value) override;
  STDMETHOD(get_Shipper)(IExtendedOrganizationInfo** value) override;
  STDMETHOD(get_Consignee)(IExtendedOrganizationInfo** value) override;
  STDMETHOD(get_Carrier)(IExtendedOrganizationInfo** value) override;
  STDMETHOD(get_Signers)(IValueCollection** value) override;
  STDMETHOD(get_Grounds)(IValueCollection** value) override;
  STDMETHOD(put_Currency)(BSTR value) override;
  STDMETHOD(get_Currency)(BSTR* value) override;
  STDMETHOD(put_CurrencyRate)(BSTR value) override;
  STDMETHOD(get_CurrencyRate)(BSTR* value) override;
  STDMETHOD(put_DocumentDate)(DATE value) override;
  STDMETHOD(get_DocumentDate)(DATE* value) override;
  STDMETHOD(put_DocumentNumber)(BSTR value) override;
  STDMETHOD(get_DocumentNumber)(BSTR* value) override;
  STDMETHOD(put_RevisionDate)(DATE value) override;
  STDMETHOD(get_RevisionDate)(DATE* value) override;
  STDMETHOD(put_RevisionNumber)(BSTR value) override;
  STDMETHOD(get_RevisionNumber)(BSTR* value) override;
  STDMETHOD(get_TransferInfo)(ITovTorgTransferInfo** value) override;
  STDMETHOD(put_DocumentCreator)(BSTR value) override;
  STDMETHOD(get_DocumentCreator)(BSTR* value) override;
  STDMETHOD(put_DocumentCreatorBase)(BSTR value) override;
  STDMETHOD(get_DocumentCreatorBase)(BSTR* value) override;
  STDMETHOD(put_OperationType)(BSTR value) override;
  STDMETHOD(get_OperationType)(BSTR* value) override;
  STDMETHOD(put_GovernmentContractInfo)(BSTR value) override;
  STDMETHOD(get_GovernmentContractInfo)(BSTR* value) override;
  STDMETHOD(get_Table)(ITovTorgTable** value) override;
  STDMETHOD(get_AdditionalInfoId)(IAdditionalInfoId** value) override;
  STDMETHOD(put_DocumentName)(BSTR value) override;
  STDMETHOD(get_DocumentName)(BSTR* value) override;
  // Both append to the model first and then to grounds or signers; on a read-only title they fail
  // before either.
  STDMETHOD(AddGround)(IGroundInfo** result) override;
  STDMETHOD(AddSigner)(IExtendedSigner** result) override;

 private:
  // Set by Wrap and passed to every child view it creates, so a read-only title has read-only
  // parts.
  bool readOnly = false;
  // Co-owned title; its part getters are called at wrap time to build the child fields below.
  std::shared_ptr<core::zendra::content::old::TovTorgSellerTitle> model;
  // Cached party views, each returned unchanged by its get_ member.
  ATL::CComPtr<IExtendedOrganizationInfo> seller;
  ATL::CComPtr<IExtendedOrganizationInfo> buyer;
  ATL::CComPtr<IExtendedOrganizationInfo> shipper;
  ATL::CComPtr<IExtendedOrganizationInfo> consignee;
  ATL::CComPtr<IExtendedOrganizationInfo> carrier;
  ATL::CComPtr<ITovTorgTable> table;
  ATL::CComPtr<ITovTorgTransferInfo> transferInfo;
  ATL::CComPtr<IAdditionalInfoId> additionalInfoId;
  // Collections of views in model order, extended by AddSigner and AddGround.
  ATL::CComPtr<IValueCollection> signers;
  ATL::CComPtr<IValueCollection> grounds;
};

// Made only over a received title, so always read-only in practice.
class CTovTorgBuyerContent : public ComClassBase<CTovTorgBuyerContent, ITovTorgBuyerContent> {
 public:
  // Shares the model the same way as the seller's Wrap.
  static ATL::CComPtr<ITovTorgBuyerContent> Wrap(
      const std::shared_ptr<core::zendra::content::old::TovTorgBuyerTitle>& model, bool readOnly);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(put_DocumentCreator)(BSTR value) override;
  STDMETHOD(get_DocumentCreator)(BSTR* value) override;
  STDMETHOD(put_DocumentCreatorBase)(BSTR value) override;
  STDMETHOD(get_DocumentCreatorBase)(BSTR* value) override;
  STDMETHOD(put_OperationCode)(BSTR value) override;
  STDMETHOD(get_OperationCode)(BSTR* value) override;
  STDMETHOD(put_OperationContent)(BSTR value) override;
  STDMETHOD(get_OperationContent)(BSTR* value) override;
  STDMETHOD(put_AcceptanceDate)(DATE value) override;
  STDMETHOD(get_AcceptanceDate)(DATE* value) override;
  // Lower-case name, as the interface declares it.
  STDMETHOD(get_employee)(IEmployee** value) override;
  STDMETHOD(get_OtherIssuer)(IOtherIssuer** value) override;
  STDMETHOD(get_AdditionalInfo)(IAdditionalInfoId** value) override;
  STDMETHOD(get_Signers)(IValueCollection** value) override;
  STDMETHOD(AddSigner)(IExtendedSigner** result) override;

 private:
  // Passed to the employee, other issuer and additional info views and to each signer view.
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::TovTorgBuyerTitle> model;
  ATL::CComPtr<IEmployee> employee;
  ATL::CComPtr<IOtherIssuer> otherIssuer;
  ATL::CComPtr<IAdditionalInfoId> additionalInfo;
  // Signer views in model order; AddSigner appends to it.
  ATL::CComPtr<IValueCollection> signers;
};
