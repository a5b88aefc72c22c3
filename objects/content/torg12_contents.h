/*
 * Declares the COM views over the Torg-12 seller and buyer titles. Each class keeps a read-only
 * flag, a shared pointer to its model title and CComPtr references to child views. The child
 * getters return those references, while date and text members read and write model fields. The
 * seller view also holds the item collection that AddItem extends.
 */
#pragma once

// The two titles of a Torg-12 goods waybill. Their parts are made once, when
// the title is wrapped, with the title's read-only flag.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::old {
// Forward declarations are enough here because the members only hold shared pointers to these
// titles.
struct Torg12SellerTitle;
class Torg12BuyerTitle;
}  // namespace core::zendra::content::old

class CTorg12SellerContent : public ComClassBase<CTorg12SellerContent, ITorg12SellerContent> {
 public:
  // Stores a copy of the shared pointer, so the view and the caller edit the same title.
  static ATL::CComPtr<ITorg12SellerContent> Wrap(
      const std::shared_ptr<core::zendra::content::old::Torg12SellerTitle>& model, bool readOnly);

  STDMETHOD(get_Type)(BSTR* value) override;
  // Date members convert between the host's DATE and the model's DateTime.
  STDMETHOD(put_Date)(DATE value) override;
  STDMETHOD(get_Date)(DATE* value) override;
  STDMETHOD(put_Number)(BSTR value) override;
  STDMETHOD(get_Number)(BSTR* value) override;
  STDMETHOD(put_WaybillDate)(DATE value) override;
  STDMETHOD(get_WaybillDate)(DATE* value) override;
  STDMETHOD(put_WaybillNumber)(BSTR value) override;
  STDMETHOD(get_WaybillNumber)(BSTR* value) override;
  STDMETHOD(put_OperationCode)(BSTR value) override;
  STDMETHOD(get_OperationCode)(BSTR* value) override;
  STDMETHOD(put_GroundName)(BSTR value) override;
  STDMETHOD(get_GroundName)(BSTR* value) override;
  STDMETHOD(put_GroundDate)(DATE value) override;
  STDMETHOD(get_GroundDate)(DATE* value) override;
  STDMETHOD(put_GroundNumber)(BSTR value) override;
  STDMETHOD(get_GroundNumber)(BSTR* value) override;
  // Each child getter hands out a view made in Wrap, not a new one.
  STDMETHOD(get_Seller)(IContentOrganizationInfo** value) override;
  STDMETHOD(get_Buyer)(IContentOrganizationInfo** value) override;
  STDMETHOD(get_Shipper)(IContentOrganizationInfo** value) override;
  STDMETHOD(get_Consignee)(IContentOrganizationInfo** value) override;
  STDMETHOD(get_Signer)(ISigner** value) override;
  STDMETHOD(put_ShipperDepartment)(BSTR value) override;
  STDMETHOD(get_ShipperDepartment)(BSTR* value) override;
  STDMETHOD(put_ShipperOkdp)(BSTR value) override;
  STDMETHOD(get_ShipperOkdp)(BSTR* value) override;
  STDMETHOD(get_ChiefAccountant)(IOfficial** value) override;
  STDMETHOD(get_SupplyAllowedBy)(IOfficial** value) override;
  STDMETHOD(get_SupplyPerformedBy)(IOfficial** value) override;
  STDMETHOD(put_SupplyDate)(DATE value) override;
  STDMETHOD(get_SupplyDate)(DATE* value) override;
  STDMETHOD(put_AttachmentSheetsQuantity)(INT value) override;
  STDMETHOD(get_AttachmentSheetsQuantity)(INT* value) override;
  STDMETHOD(get_Totals)(ITorg12Totals** value) override;
  STDMETHOD(get_Commons)(ITorg12Commons** value) override;
  STDMETHOD(put_AdditionalInfo)(BSTR value) override;
  STDMETHOD(get_AdditionalInfo)(BSTR* value) override;
  STDMETHOD(get_Items)(IValueCollection** value) override;
  // Adds a model line and its view together; refused on a read-only title.
  STDMETHOD(AddItem)(ITorg12Item** result) override;
  // Does nothing, on a read-only title too.
  STDMETHOD(SaveExternalCodes)() override;

 private:
  // False until Wrap sets it; every put and AddItem consults it.
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::Torg12SellerTitle> model;
  // The child views below are held for the object's lifetime, so the host gets the same object
  // from each getter.
  ATL::CComPtr<ITorg12Commons> commons;
  ATL::CComPtr<ITorg12Totals> totals;
  ATL::CComPtr<ISigner> signer;
  ATL::CComPtr<IContentOrganizationInfo> seller;
  ATL::CComPtr<IContentOrganizationInfo> buyer;
  ATL::CComPtr<IContentOrganizationInfo> shipper;
  ATL::CComPtr<IContentOrganizationInfo> consignee;
  ATL::CComPtr<IOfficial> chiefAccountant;
  ATL::CComPtr<IOfficial> supplyAllowedBy;
  ATL::CComPtr<IOfficial> supplyPerformedBy;
  // Holds one view per model line, filled by Wrap and extended by AddItem.
  ATL::CComPtr<IValueCollection> items;
};

// Made only over a received title, so always read-only in practice.
class CTorg12BuyerContent : public ComClassBase<CTorg12BuyerContent, ITorg12BuyerContent> {
 public:
  // Stores the flag it is given; the title and its four child views all take it.
  static ATL::CComPtr<ITorg12BuyerContent> Wrap(
      const std::shared_ptr<core::zendra::content::old::Torg12BuyerTitle>& model, bool readOnly);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(put_ShipmentReceiptDate)(DATE value) override;
  STDMETHOD(get_ShipmentReceiptDate)(DATE* value) override;
  STDMETHOD(get_Accepter)(IOfficial** value) override;
  STDMETHOD(get_Receiver)(IOfficial** value) override;
  STDMETHOD(get_Attorney)(IAttorney** value) override;
  STDMETHOD(get_Signer)(ISigner** value) override;
  STDMETHOD(put_AdditionalInfo)(BSTR value) override;
  STDMETHOD(get_AdditionalInfo)(BSTR* value) override;

 private:
  bool readOnly = false;
  // The title whose getters supplied the four child views at wrap time.
  std::shared_ptr<core::zendra::content::old::Torg12BuyerTitle> model;
  ATL::CComPtr<ISigner> signer;
  ATL::CComPtr<IAttorney> attorney;
  ATL::CComPtr<IOfficial> accepter;
  ATL::CComPtr<IOfficial> receiver;
};
