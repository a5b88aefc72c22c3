/*
 * Declares the COM views over the model parts of the 552 certificate. Each class pairs a shared
 * pointer to its model part with a readOnly flag and with child views or collections, which its
 * static Wrap builds once; getters then return those stored children. The seller view holds the
 * transfer info view and the collections of signers, grounds and works. Each work holds its items,
 * and both the transfer info and each work item hold a collection of structured additional infos.
 * WrapToVariant and WrapAndAppend are declared on the two classes that appear as collection
 * elements: the first fills a collection at wrap time, the second appends after an Add call.
 */
#pragma once

// The host's views of an acceptance certificate in the 552 format: the
// seller's title with its works, their items and the transfer information,
// and the buyer's title.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::old {
// These forward declarations keep the model headers out of this header. Their class keys need to
// agree with the definitions, because MSVC encodes struct and class differently in mangled names.
struct Act552SellerTitle;
class Act552BuyerTitle;
namespace part {
class Act552TransferInfo;
class Act552WorkDescription;
class Act552WorkItem;
}  // namespace part
}  // namespace core::zendra::content::old

// This is a single child of the seller view, so it declares only Wrap and no collection helpers.
class CAct552TransferInfo : public ComClassBase<CAct552TransferInfo, IAct552TransferInfo> {
 public:
  // Builds the view and its structured additional info collection, all with readOnly.
  static ATL::CComPtr<IAct552TransferInfo> Wrap(
      std::shared_ptr<core::zendra::content::old::part::Act552TransferInfo> info, bool readOnly);

  STDMETHOD(get_OperationInfo)(BSTR* value) override;
  STDMETHOD(put_OperationInfo)(BSTR value) override;
  STDMETHOD(get_TransferDate)(DATE* value) override;
  STDMETHOD(put_TransferDate)(DATE value) override;
  STDMETHOD(get_CreatedThingTransferDate)(DATE* value) override;
  STDMETHOD(put_CreatedThingTransferDate)(DATE value) override;
  STDMETHOD(get_CreatedThingInfo)(BSTR* value) override;
  STDMETHOD(put_CreatedThingInfo)(BSTR value) override;
  // The collection mirrors the model's list, and AddStructedAdditionalInfo grows both.
  STDMETHOD(get_StructedAdditionalInfos)(IValueCollection** value) override;
  STDMETHOD(AddStructedAdditionalInfo)(IStructedAdditionalInfo** result) override;

 private:
  // Set once by Wrap and passed to every child view made later.
  bool readOnly = false;
  // The model part that this view reads and writes.
  std::shared_ptr<core::zendra::content::old::part::Act552TransferInfo> info;
  // Element k is the view of the model's k-th structured additional info.
  ATL::CComPtr<IValueCollection> structedAdditionalInfos;
};

// Every amount is a text; a number is stored with 11 decimals (price and
// quantity) or 2, trailing zeros removed.
class CAct552WorkItem : public ComClassBase<CAct552WorkItem, IAct552WorkItem> {
 public:
  // Builds the view and its structured additional info collection with the given flag.
  static ATL::CComPtr<IAct552WorkItem> Wrap(std::shared_ptr<core::zendra::content::old::part::Act552WorkItem> item,
                                            bool readOnly);
  // An owner's collection element: VT_DISPATCH of a new view.
  static ATL::CComVariant WrapToVariant(std::shared_ptr<core::zendra::content::old::part::Act552WorkItem> item,
                                        bool readOnly);
  // A new view of an item just added to the owner's list, appended to the
  // owner's collection.
  static ATL::CComPtr<IAct552WorkItem> WrapAndAppend(
      IValueCollection* collection, std::shared_ptr<core::zendra::content::old::part::Act552WorkItem> item,
      bool readOnly);

  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(put_Name)(BSTR value) override;
  STDMETHOD(get_Description)(BSTR* value) override;
  STDMETHOD(put_Description)(BSTR value) override;
  STDMETHOD(get_UnitCode)(BSTR* value) override;
  STDMETHOD(put_UnitCode)(BSTR value) override;
  STDMETHOD(get_UnitName)(BSTR* value) override;
  STDMETHOD(put_UnitName)(BSTR value) override;
  // Amounts are VARIANTs, so the host may pass either a text or a number.
  STDMETHOD(get_Price)(VARIANT* value) override;
  STDMETHOD(put_Price)(VARIANT value) override;
  STDMETHOD(get_Quantity)(VARIANT* value) override;
  STDMETHOD(put_Quantity)(VARIANT value) override;
  STDMETHOD(get_SubtotalWithVatExcluded)(VARIANT* value) override;
  STDMETHOD(put_SubtotalWithVatExcluded)(VARIANT value) override;
  STDMETHOD(get_Vat)(VARIANT* value) override;
  STDMETHOD(put_Vat)(VARIANT value) override;
  STDMETHOD(get_Subtotal)(VARIANT* value) override;
  STDMETHOD(put_Subtotal)(VARIANT value) override;
  STDMETHOD(get_StructedAdditionalInfos)(IValueCollection** value) override;
  // Handled by the enum member macro but passed to and from the host as a BSTR.
  STDMETHOD(get_TaxRate)(BSTR* value) override;
  STDMETHOD(put_TaxRate)(BSTR value) override;
  STDMETHOD(get_ItemAccountDebit)(BSTR* value) override;
  STDMETHOD(put_ItemAccountDebit)(BSTR value) override;
  STDMETHOD(get_ItemAccountCredit)(BSTR* value) override;
  STDMETHOD(put_ItemAccountCredit)(BSTR value) override;
  STDMETHOD(AddStructedAdditionalInfo)(IStructedAdditionalInfo** result) override;

 private:
  // Set once by Wrap and given to each structured additional info view, including those added
  // later.
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::Act552WorkItem> item;
  // Kept in the same order as item's list of structured additional infos.
  ATL::CComPtr<IValueCollection> structedAdditionalInfos;
};

class CAct552WorkDescription : public ComClassBase<CAct552WorkDescription, IAct552WorkDescription> {
 public:
  // Builds the view and one item view per model item, all with the given flag.
  static ATL::CComPtr<IAct552WorkDescription> Wrap(
      std::shared_ptr<core::zendra::content::old::part::Act552WorkDescription> work, bool readOnly);
  // An owner's collection element: works read from a title stay writable
  // whatever the owner's flag, and so do their items.
  static ATL::CComVariant WrapToVariant(std::shared_ptr<core::zendra::content::old::part::Act552WorkDescription> work);
  // A new view of a work just added to the owner's list, appended to the
  // owner's collection.
  static ATL::CComPtr<IAct552WorkDescription> WrapAndAppend(
      IValueCollection* collection, std::shared_ptr<core::zendra::content::old::part::Act552WorkDescription> work,
      bool readOnly);

  STDMETHOD(get_StartingDate)(DATE* value) override;
  STDMETHOD(put_StartingDate)(DATE value) override;
  STDMETHOD(get_CompletionDate)(DATE* value) override;
  STDMETHOD(put_CompletionDate)(DATE value) override;
  // The three totals keep up to 2 decimals when they are given as numbers.
  STDMETHOD(get_TotalWithVatExcluded)(VARIANT* value) override;
  STDMETHOD(put_TotalWithVatExcluded)(VARIANT value) override;
  STDMETHOD(get_TotalVat)(VARIANT* value) override;
  STDMETHOD(put_TotalVat)(VARIANT value) override;
  STDMETHOD(get_Total)(VARIANT* value) override;
  STDMETHOD(put_Total)(VARIANT value) override;
  STDMETHOD(get_Items)(IValueCollection** value) override;
  // Appends to the model's items and to the items collection; no total is recomputed.
  STDMETHOD(AddItem)(IAct552WorkItem** result) override;

 private:
  // Given to every item view this work makes.
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::Act552WorkDescription> work;
  // Element k is the view of the work's k-th item.
  ATL::CComPtr<IValueCollection> items;
};

// The buyer's title has no parties or works. It holds its own texts and dates, the additional info
// id and the signers.
class CAct552BuyerContent : public ComClassBase<CAct552BuyerContent, IAct552BuyerContent> {
 public:
  static ATL::CComPtr<IAct552BuyerContent> Wrap(std::shared_ptr<core::zendra::content::old::Act552BuyerTitle> title,
                                                bool readOnly);

  // A fixed text, distinct from the one the seller view returns.
  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_Signers)(IValueCollection** value) override;
  STDMETHOD(get_DocumentCreator)(BSTR* value) override;
  STDMETHOD(put_DocumentCreator)(BSTR value) override;
  STDMETHOD(get_DocumentCreatorBase)(BSTR* value) override;
  STDMETHOD(put_DocumentCreatorBase)(BSTR value) override;
  STDMETHOD(get_OperationType)(BSTR* value) override;
  STDMETHOD(put_OperationType)(BSTR value) override;
  STDMETHOD(get_OperationContent)(BSTR* value) override;
  STDMETHOD(put_OperationContent)(BSTR value) override;
  STDMETHOD(get_AcceptanceDate)(DATE* value) override;
  STDMETHOD(put_AcceptanceDate)(DATE value) override;
  STDMETHOD(get_CreatedThingAcceptDate)(DATE* value) override;
  STDMETHOD(put_CreatedThingAcceptDate)(DATE value) override;
  STDMETHOD(get_CreatedThingInfo)(BSTR* value) override;
  STDMETHOD(put_CreatedThingInfo)(BSTR value) override;
  STDMETHOD(get_AdditionalInfoId)(IAdditionalInfoId** value) override;
  STDMETHOD(AddSigner)(IExtendedSigner** result) override;

 private:
  // Given to the additional info id view and to every signer view.
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::Act552BuyerTitle> title;
  ATL::CComPtr<IAdditionalInfoId> additionalInfoId;
  // Kept in the same order as the title's signers.
  ATL::CComPtr<IValueCollection> signers;
};

// The seller's title, at the root of the seller side's tree of views.
class CAct552SellerContent : public ComClassBase<CAct552SellerContent, IAct552SellerContent> {
 public:
  // The children are made here with the same flag, except the grounds and
  // the works, which stay writable.
  static ATL::CComPtr<IAct552SellerContent> Wrap(std::shared_ptr<core::zendra::content::old::Act552SellerTitle> title,
                                                 bool readOnly);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_Seller)(IExtendedOrganizationInfo** value) override;
  STDMETHOD(get_Buyer)(IExtendedOrganizationInfo** value) override;
  STDMETHOD(get_Signers)(IValueCollection** value) override;
  STDMETHOD(get_Grounds)(IValueCollection** value) override;
  STDMETHOD(get_Currency)(BSTR* value) override;
  STDMETHOD(put_Currency)(BSTR value) override;
  STDMETHOD(get_CurrencyRate)(BSTR* value) override;
  STDMETHOD(put_CurrencyRate)(BSTR value) override;
  STDMETHOD(get_Works)(IValueCollection** value) override;
  STDMETHOD(get_DocumentDate)(DATE* value) override;
  STDMETHOD(put_DocumentDate)(DATE value) override;
  STDMETHOD(get_DocumentNumber)(BSTR* value) override;
  STDMETHOD(put_DocumentNumber)(BSTR value) override;
  STDMETHOD(get_RevisionDate)(DATE* value) override;
  STDMETHOD(put_RevisionDate)(DATE value) override;
  STDMETHOD(get_RevisionNumber)(BSTR* value) override;
  STDMETHOD(put_RevisionNumber)(BSTR value) override;
  STDMETHOD(get_DocumentCreator)(BSTR* value) override;
  STDMETHOD(put_DocumentCreator)(BSTR value) override;
  STDMETHOD(get_DocumentCreatorBase)(BSTR* value) override;
  STDMETHOD(put_DocumentCreatorBase)(BSTR value) override;
  STDMETHOD(get_OperationType)(BSTR* value) override;
  STDMETHOD(put_OperationType)(BSTR value) override;
  STDMETHOD(get_OperationTitle)(BSTR* value) override;
  STDMETHOD(put_OperationTitle)(BSTR value) override;
  STDMETHOD(get_GovernmentContractInfo)(BSTR* value) override;
  STDMETHOD(put_GovernmentContractInfo)(BSTR value) override;
  STDMETHOD(get_AdditionalInfo)(IAdditionalInfoId** value) override;
  STDMETHOD(get_DocumentName)(BSTR* value) override;
  STDMETHOD(put_DocumentName)(BSTR value) override;
  STDMETHOD(get_TransferInfo)(IAct552TransferInfo** value) override;
  STDMETHOD(AddSigner)(IExtendedSigner** result) override;
  STDMETHOD(AddGround)(IGroundInfo** result) override;
  STDMETHOD(AddWork)(IAct552WorkDescription** result) override;

 private:
  // Given to most children. Grounds and works read at wrap time do not take it, but parts added
  // later do.
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::Act552SellerTitle> title;
  // Built once in Wrap from the title's Seller part.
  ATL::CComPtr<IExtendedOrganizationInfo> seller;
  ATL::CComPtr<IExtendedOrganizationInfo> buyer;
  ATL::CComPtr<IAdditionalInfoId> additionalInfo;
  // The single transfer info view, made with this view's flag.
  ATL::CComPtr<IAct552TransferInfo> transferInfo;
  ATL::CComPtr<IValueCollection> signers;
  // Grounds read in Wrap are wrapped without a flag, while AddGround passes the view's flag.
  ATL::CComPtr<IValueCollection> grounds;
  // Works read in Wrap are writable, and so are their items; AddWork passes the view's flag.
  ATL::CComPtr<IValueCollection> works;
};
