#pragma once

// The host's views of correction tables: each row's values before and after
// the correction with the amounts by which it raises or lowers them, and the
// table's totals of those amounts.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlcomcli.h"

namespace core::zendra::content::old::part {
class InvoiceCorrectionTable;
class ExtendedInvoiceCorrectionItem;
class InvoiceCorrectionItem;
class ItemFields;
struct TotalsDiff;
}  // namespace core::zendra::content::old::part

// Its totals follow the rows added while ManualInitialization is false, and
// only while it stays false; the flag is written on a read-only table too.
class CInvoiceCorrectionTable : public ComClassBase<CInvoiceCorrectionTable, IInvoiceCorrectionTable> {
 public:
  static ATL::CComPtr<IInvoiceCorrectionTable> Wrap(
      std::shared_ptr<core::zendra::content::old::part::InvoiceCorrectionTable> table, bool readOnly);

  STDMETHOD(get_Items)(IValueCollection** value) override;
  STDMETHOD(get_TotalsInc)(IInvoiceTotalsDiff** value) override;
  STDMETHOD(get_TotalsDec)(IInvoiceTotalsDiff** value) override;
  STDMETHOD(get_ManualInitialization)(VARIANT_BOOL* value) override;
  STDMETHOD(put_ManualInitialization)(VARIANT_BOOL value) override;
  STDMETHOD(AddItem)(IExtendedInvoiceCorrectionItem** result) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::InvoiceCorrectionTable> table;
  ATL::CComPtr<IInvoiceTotalsDiff> totalsInc;
  ATL::CComPtr<IInvoiceTotalsDiff> totalsDec;
  ATL::CComPtr<IValueCollection> items;
};

// The two accounts are written on a read-only row too.
class CExtendedInvoiceCorrectionItem
    : public ComClassBase<CExtendedInvoiceCorrectionItem, IExtendedInvoiceCorrectionItem> {
 public:
  static ATL::CComPtr<IExtendedInvoiceCorrectionItem> Wrap(
      std::shared_ptr<core::zendra::content::old::part::ExtendedInvoiceCorrectionItem> item, bool readOnly);

  STDMETHOD(get_Product)(BSTR* value) override;
  STDMETHOD(put_Product)(BSTR value) override;
  STDMETHOD(get_OriginalValues)(IInvoiceItemFields** value) override;
  STDMETHOD(get_CorrectedValues)(IInvoiceItemFields** value) override;
  STDMETHOD(get_AmountsInc)(IAmountsDiff** value) override;
  STDMETHOD(get_AmountsDec)(IAmountsDiff** value) override;
  STDMETHOD(get_ItemAccountDebit)(BSTR* value) override;
  STDMETHOD(put_ItemAccountDebit)(BSTR value) override;
  STDMETHOD(get_ItemAccountCredit)(BSTR* value) override;
  STDMETHOD(put_ItemAccountCredit)(BSTR value) override;
  STDMETHOD(get_StructedAdditionalInfos)(IValueCollection** value) override;
  STDMETHOD(AddStructedAdditionalInfo)(IStructedAdditionalInfo** result) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::ExtendedInvoiceCorrectionItem> item;
  ATL::CComPtr<IAmountsDiff> amountsInc;
  ATL::CComPtr<IAmountsDiff> amountsDec;
  ATL::CComPtr<IInvoiceItemFields> originalValues;
  ATL::CComPtr<IInvoiceItemFields> correctedValues;
  ATL::CComPtr<IValueCollection> structedAdditionalInfos;
};

class CInvoiceCorrectionItem : public ComClassBase<CInvoiceCorrectionItem, IInvoiceCorrectionItem> {
 public:
  static ATL::CComPtr<IInvoiceCorrectionItem> Wrap(
      std::shared_ptr<core::zendra::content::old::part::InvoiceCorrectionItem> item, bool readOnly);
  // An owner's collection element: VT_DISPATCH of a new view.
  static ATL::CComVariant WrapToVariant(std::shared_ptr<core::zendra::content::old::part::InvoiceCorrectionItem> item,
                                        bool readOnly);
  // A new view of a row just added to the owner's list, appended to the
  // owner's collection.
  static ATL::CComPtr<IInvoiceCorrectionItem> WrapAndAppend(
      IValueCollection* collection, std::shared_ptr<core::zendra::content::old::part::InvoiceCorrectionItem> item,
      bool readOnly);

  STDMETHOD(put_Product)(BSTR value) override;
  STDMETHOD(get_Product)(BSTR* value) override;
  STDMETHOD(get_OriginalValues)(IInvoiceItemFields** value) override;
  STDMETHOD(get_CorrectedValues)(IInvoiceItemFields** value) override;
  STDMETHOD(get_AmountsInc)(IAmountsDiff** value) override;
  STDMETHOD(get_AmountsDec)(IAmountsDiff** value) override;
  STDMETHOD(get_StructedAdditionalInfos)(IValueCollection** value) override;
  STDMETHOD(AddStructedAdditionalInfo)(IStructedAdditionalInfo** result) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::InvoiceCorrectionItem> item;
  ATL::CComPtr<IAmountsDiff> amountsInc;
  ATL::CComPtr<IAmountsDiff> amountsDec;
  ATL::CComPtr<IInvoiceItemFields> originalValues;
  ATL::CComPtr<IInvoiceItemFields> correctedValues;
  ATL::CComPtr<IValueCollection> structedAdditionalInfos;
};

// The values of a row before or after the correction. A put of the total,
// the amount without VAT, the VAT or the excise of values that a row or a
// table follows refuses, before anything changes, a text that the follower
// could not read as a number.
class CInvoiceItemFields : public ComClassBase<CInvoiceItemFields, IInvoiceItemFields> {
 public:
  static ATL::CComPtr<IInvoiceItemFields> Wrap(std::shared_ptr<core::zendra::content::old::part::ItemFields> fields,
                                               bool readOnly);

  STDMETHOD(put_Excise)(BSTR value) override;
  STDMETHOD(get_Excise)(BSTR* value) override;
  STDMETHOD(put_UnitCode)(BSTR value) override;
  STDMETHOD(get_UnitCode)(BSTR* value) override;
  STDMETHOD(put_TaxRate)(BSTR value) override;
  STDMETHOD(get_TaxRate)(BSTR* value) override;
  STDMETHOD(put_TotalWithVatExcluded)(VARIANT value) override;
  STDMETHOD(get_TotalWithVatExcluded)(VARIANT* value) override;
  STDMETHOD(put_Vat)(VARIANT value) override;
  STDMETHOD(get_Vat)(VARIANT* value) override;
  STDMETHOD(put_Total)(VARIANT value) override;
  STDMETHOD(get_Total)(VARIANT* value) override;
  STDMETHOD(put_Quantity)(VARIANT value) override;
  STDMETHOD(get_Quantity)(VARIANT* value) override;
  STDMETHOD(put_Price)(VARIANT value) override;
  STDMETHOD(get_Price)(VARIANT* value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::ItemFields> fields;
};

class CInvoiceTotalsDiff : public ComClassBase<CInvoiceTotalsDiff, IInvoiceTotalsDiff> {
 public:
  static ATL::CComPtr<IInvoiceTotalsDiff> Wrap(std::shared_ptr<core::zendra::content::old::part::TotalsDiff> totals,
                                               bool readOnly);

  STDMETHOD(get_TotalWithVatExcluded)(VARIANT* value) override;
  STDMETHOD(put_TotalWithVatExcluded)(VARIANT value) override;
  STDMETHOD(get_Vat)(VARIANT* value) override;
  STDMETHOD(put_Vat)(VARIANT value) override;
  STDMETHOD(get_Total)(VARIANT* value) override;
  STDMETHOD(put_Total)(VARIANT value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::TotalsDiff> totals;
};
