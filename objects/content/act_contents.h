/*
 * Declares the three COM classes through which the host edits an older-format act: an item view,
 * the seller-title view and the buyer-title view. Each derives from ComClassBase over its typelib
 * interface and is created by its static Wrap. Each keeps a readOnly flag and a shared_ptr to its
 * model record. The seller and buyer views also hold child views that are made once in Wrap.
 */
#pragma once

// The host's views of an act of works done in the older format: the
// contractor's title with its work items and the customer's title.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::old {
// Forward declarations are enough because these classes hold the types only through shared_ptr;
// the .cpp includes the full definitions.
struct ActSellerTitle;
class ActBuyerTitle;
namespace part {
struct ActItem;
}
}  // namespace core::zendra::content::old

// Every amount is a number: a text is refused.
class CActItem : public ComClassBase<CActItem, IActItem> {
 public:
  // Returns a new view over the given item. The view shares the item with the list that holds it,
  // so its puts change that list's record.
  static ATL::CComPtr<IActItem> Wrap(std::shared_ptr<core::zendra::content::old::part::ActItem> item, bool readOnly);
  // A new view of an item just added to the owner's list, appended to the
  // owner's collection.
  static ATL::CComPtr<IActItem> WrapAndAppend(IValueCollection* collection,
                                              std::shared_ptr<core::zendra::content::old::part::ActItem> item,
                                              bool readOnly);

  // Text members take and return BSTR.
  STDMETHOD(put_Name)(BSTR value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(put_Description)(BSTR value) override;
  STDMETHOD(get_Description)(BSTR* value) override;
  STDMETHOD(put_UnitCode)(BSTR value) override;
  STDMETHOD(get_UnitCode)(BSTR* value) override;
  STDMETHOD(put_UnitName)(BSTR value) override;
  STDMETHOD(get_UnitName)(BSTR* value) override;
  // Amounts use VARIANT, so the setter can check the value's number type and the getter can hand
  // back a variant.
  STDMETHOD(put_Price)(VARIANT value) override;
  STDMETHOD(get_Price)(VARIANT* value) override;
  STDMETHOD(put_TotalWithVatExcluded)(VARIANT value) override;
  STDMETHOD(get_TotalWithVatExcluded)(VARIANT* value) override;
  STDMETHOD(put_Vat)(VARIANT value) override;
  STDMETHOD(get_Vat)(VARIANT* value) override;
  STDMETHOD(put_Total)(VARIANT value) override;
  STDMETHOD(get_Total)(VARIANT* value) override;
  STDMETHOD(put_Quantity)(VARIANT value) override;
  STDMETHOD(get_Quantity)(VARIANT* value) override;
  STDMETHOD(put_AdditionalInfo)(BSTR value) override;
  STDMETHOD(get_AdditionalInfo)(BSTR* value) override;
  // ExternalCode can be set even on a read-only view.
  STDMETHOD(put_ExternalCode)(BSTR value) override;
  STDMETHOD(get_ExternalCode)(BSTR* value) override;

 private:
  // Set only by Wrap. Every put except put_ExternalCode consults it.
  bool readOnly = false;
  // Shared with the seller title's Items list, so the record stays alive while either side holds
  // it.
  std::shared_ptr<core::zendra::content::old::part::ActItem> item;
};

class CActSellerContent : public ComClassBase<CActSellerContent, IActSellerContent> {
 public:
  // The signer, official, attorney, seller and item views are made here,
  // with the same flag, and kept.
  static ATL::CComPtr<IActSellerContent> Wrap(std::shared_ptr<core::zendra::content::old::ActSellerTitle> title,
                                              bool readOnly);

  // Returns a fixed kind name.
  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(put_Date)(DATE value) override;
  STDMETHOD(get_Date)(DATE* value) override;
  STDMETHOD(put_Number)(BSTR value) override;
  STDMETHOD(get_Number)(BSTR* value) override;
  STDMETHOD(put_Title)(BSTR value) override;
  STDMETHOD(get_Title)(BSTR* value) override;
  STDMETHOD(put_SignatureDate)(DATE value) override;
  STDMETHOD(get_SignatureDate)(DATE* value) override;
  STDMETHOD(put_AdditionalInfo)(BSTR value) override;
  STDMETHOD(get_AdditionalInfo)(BSTR* value) override;
  STDMETHOD(get_Signer)(ISigner** value) override;
  STDMETHOD(get_Official)(IOfficial** value) override;
  STDMETHOD(get_Attorney)(IAttorney** value) override;
  STDMETHOD(get_Seller)(IContentOrganizationInfo** value) override;
  STDMETHOD(get_Items)(IValueCollection** value) override;
  // Tests readOnly first, then adds an empty item to the title and returns the new item's view.
  STDMETHOD(AddItem)(IActItem** result) override;
  STDMETHOD(SaveExternalCodes)() override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::ActSellerTitle> title;
  // The child views are built once by Wrap from the title's parts and are handed out unchanged by
  // the getters.
  ATL::CComPtr<ISigner> signer;
  ATL::CComPtr<IAttorney> attorney;
  ATL::CComPtr<IOfficial> official;
  ATL::CComPtr<IContentOrganizationInfo> seller;
  // Matches title->Items position by position, as long as items are added only through AddItem.
  ATL::CComPtr<IValueCollection> items;
};

// Has no item list or organization view; its signer, attorney and official come from the title's
// getters.
class CActBuyerContent : public ComClassBase<CActBuyerContent, IActBuyerContent> {
 public:
  static ATL::CComPtr<IActBuyerContent> Wrap(std::shared_ptr<core::zendra::content::old::ActBuyerTitle> title,
                                             bool readOnly);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(put_Complaints)(BSTR value) override;
  STDMETHOD(get_Complaints)(BSTR* value) override;
  STDMETHOD(put_SignatureDate)(DATE value) override;
  STDMETHOD(get_SignatureDate)(DATE* value) override;
  STDMETHOD(put_AdditionalInfo)(BSTR value) override;
  STDMETHOD(get_AdditionalInfo)(BSTR* value) override;
  STDMETHOD(get_Signer)(ISigner** value) override;
  STDMETHOD(get_Official)(IOfficial** value) override;
  STDMETHOD(get_Attorney)(IAttorney** value) override;

 private:
  // Set only by Wrap and passed on to each child view.
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::ActBuyerTitle> title;
  ATL::CComPtr<ISigner> signer;
  ATL::CComPtr<IAttorney> attorney;
  ATL::CComPtr<IOfficial> official;
};
