/*
 * Declares the host-facing views of three parts of a TovTorg waybill: a goods line, the goods
 * table and the transfer details. Each view is created by its static Wrap from a shared model part
 * and a read-only flag. It holds that part by shared pointer, not as a copy, alongside interface
 * pointers for the sub-parts and collections it hands out. The table reaches its lines through
 * Items and AddItem, and the line and transfer views reach their own sub-parts the same way, so
 * the host walks the waybill downward from these views.
 */
#pragma once

// The host's views of the goods and transfer parts of a TovTorg waybill. Its
// amounts and quantities are texts in the model: a number put is written with
// the member's decimals, a text is kept as given, and nothing is summed.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::old::part {
// These are only forward-declared, so files including this header need not see the model classes;
// a std::shared_ptr member can be declared over an incomplete type.
class TovTorgItem;
class TovTorgTable;
class TovTorgTransferInfo;
}  // namespace core::zendra::content::old::part

class CTovTorgItem : public ComClassBase<CTovTorgItem, ITovTorgItem> {
 public:
  // The flag given here is the view's readOnly value, and no member declared in this class offers
  // a way to change it afterwards.
  static ATL::CComPtr<ITovTorgItem> Wrap(std::shared_ptr<core::zendra::content::old::part::TovTorgItem> item,
                                         bool readOnly);

  STDMETHOD(put_Product)(BSTR value) override;
  STDMETHOD(get_Product)(BSTR* value) override;
  STDMETHOD(put_Feature)(BSTR value) override;
  STDMETHOD(get_Feature)(BSTR* value) override;
  STDMETHOD(put_Sort)(BSTR value) override;
  STDMETHOD(get_Sort)(BSTR* value) override;
  STDMETHOD(put_VendorCode)(BSTR value) override;
  STDMETHOD(get_VendorCode)(BSTR* value) override;
  STDMETHOD(put_ProductCode)(BSTR value) override;
  STDMETHOD(get_ProductCode)(BSTR* value) override;
  STDMETHOD(put_UnitName)(BSTR value) override;
  STDMETHOD(get_UnitName)(BSTR* value) override;
  STDMETHOD(put_Unit)(BSTR value) override;
  STDMETHOD(get_Unit)(BSTR* value) override;
  STDMETHOD(put_PackageType)(BSTR value) override;
  STDMETHOD(get_PackageType)(BSTR* value) override;
  // Amounts and quantities cross the interface as VARIANT, so the host may pass either a number or
  // a text, while descriptive fields such as TaxRate stay plain BSTR.
  STDMETHOD(put_QuantityInPack)(VARIANT value) override;
  STDMETHOD(get_QuantityInPack)(VARIANT* value) override;
  STDMETHOD(put_Quantity)(VARIANT value) override;
  STDMETHOD(get_Quantity)(VARIANT* value) override;
  STDMETHOD(put_Gross)(VARIANT value) override;
  STDMETHOD(get_Gross)(VARIANT* value) override;
  STDMETHOD(put_Net)(VARIANT value) override;
  STDMETHOD(get_Net)(VARIANT* value) override;
  STDMETHOD(put_ItemToRelease)(VARIANT value) override;
  STDMETHOD(get_ItemToRelease)(VARIANT* value) override;
  STDMETHOD(put_Price)(VARIANT value) override;
  STDMETHOD(get_Price)(VARIANT* value) override;
  STDMETHOD(put_SubtotalWithVatExcluded)(VARIANT value) override;
  STDMETHOD(get_SubtotalWithVatExcluded)(VARIANT* value) override;
  STDMETHOD(put_TaxRate)(BSTR value) override;
  STDMETHOD(get_TaxRate)(BSTR* value) override;
  STDMETHOD(put_Vat)(VARIANT value) override;
  STDMETHOD(get_Vat)(VARIANT* value) override;
  STDMETHOD(put_Subtotal)(VARIANT value) override;
  STDMETHOD(get_Subtotal)(VARIANT* value) override;
  STDMETHOD(put_ItemAccountDebit)(BSTR value) override;
  STDMETHOD(get_ItemAccountDebit)(BSTR* value) override;
  STDMETHOD(put_ItemAccountCredit)(BSTR value) override;
  STDMETHOD(get_ItemAccountCredit)(BSTR* value) override;
  // Additional information has no put; it is a collection that grows one entry per
  // AddStructedAdditionalInfo call.
  STDMETHOD(get_StructedAdditionalInfos)(IValueCollection** value) override;
  STDMETHOD(AddStructedAdditionalInfo)(IStructedAdditionalInfo** result) override;

 private:
  // Defaults to false, meaning writable, until it is set.
  bool readOnly = false;
  // Shared with the caller of Wrap, so the model part outlives the view for as long as either side
  // holds it.
  std::shared_ptr<core::zendra::content::old::part::TovTorgItem> item;
  // Held as a COM reference through CComPtr and released when the view is destroyed.
  ATL::CComPtr<IValueCollection> structedAdditionalInfos;
};

// Its totals are values like any other: nothing ties them to the lines.
class CTovTorgTable : public ComClassBase<CTovTorgTable, ITovTorgTable> {
 public:
  static ATL::CComPtr<ITovTorgTable> Wrap(std::shared_ptr<core::zendra::content::old::part::TovTorgTable> table,
                                          bool readOnly);

  STDMETHOD(get_Items)(IValueCollection** value) override;
  STDMETHOD(put_TotalQuantity)(VARIANT value) override;
  STDMETHOD(get_TotalQuantity)(VARIANT* value) override;
  STDMETHOD(put_TotalGross)(VARIANT value) override;
  STDMETHOD(get_TotalGross)(VARIANT* value) override;
  STDMETHOD(put_TotalNet)(VARIANT value) override;
  STDMETHOD(get_TotalNet)(VARIANT* value) override;
  STDMETHOD(put_TotalWithVatExcluded)(VARIANT value) override;
  STDMETHOD(get_TotalWithVatExcluded)(VARIANT* value) override;
  STDMETHOD(put_TotalVat)(VARIANT value) override;
  STDMETHOD(get_TotalVat)(VARIANT* value) override;
  STDMETHOD(put_Total)(VARIANT value) override;
  STDMETHOD(get_Total)(VARIANT* value) override;
  // The only member declared here that grows the table; Items has a getter and no put.
  STDMETHOD(AddItem)(ITovTorgItem** result) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::TovTorgTable> table;
  ATL::CComPtr<IValueCollection> items;
};

class CTovTorgTransferInfo : public ComClassBase<CTovTorgTransferInfo, ITovTorgTransferInfo> {
 public:
  static ATL::CComPtr<ITovTorgTransferInfo> Wrap(
      std::shared_ptr<core::zendra::content::old::part::TovTorgTransferInfo> info, bool readOnly);

  STDMETHOD(put_OperationInfo)(BSTR value) override;
  STDMETHOD(get_OperationInfo)(BSTR* value) override;
  STDMETHOD(put_TransferDate)(DATE value) override;
  STDMETHOD(get_TransferDate)(DATE* value) override;
  STDMETHOD(put_Attachment)(BSTR value) override;
  STDMETHOD(get_Attachment)(BSTR* value) override;
  STDMETHOD(get_Waybills)(IValueCollection** value) override;
  // The lower-case name must match the interface member exactly, or override would fail to
  // compile.
  STDMETHOD(get_employee)(IEmployee** value) override;
  STDMETHOD(get_OtherIssuer)(IOtherIssuer** value) override;
  STDMETHOD(get_StructedAdditionalInfos)(IValueCollection** value) override;
  STDMETHOD(AddWaybill)(IWaybill** result) override;
  STDMETHOD(AddStructedAdditionalInfo)(IStructedAdditionalInfo** result) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::TovTorgTransferInfo> info;
  // Employee and other issuer are single sub-parts, while waybills and additional information are
  // collections grown by AddWaybill and AddStructedAdditionalInfo.
  ATL::CComPtr<IEmployee> employee;
  ATL::CComPtr<IOtherIssuer> otherIssuer;
  ATL::CComPtr<IValueCollection> waybills;
  ATL::CComPtr<IValueCollection> structedAdditionalInfos;
};
