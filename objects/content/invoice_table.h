/*
 * Declares four views, each holding a shared pointer to one model record. The row and table views
 * keep their child collections beside the record; Wrap makes those collections and the Add methods
 * grow them. Each view is built through its static Wrap, which sets the flag and the record before
 * anything reads them, and a table's or row's flag is handed to every child view it wraps.
 */
#pragma once

// The host's views of goods tables: the table of the universal transfer
// document with its rows, and the rows and totals of a plain invoice.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::old::part {
// Declaring these is enough here because the views hold the records only through std::shared_ptr.
// The .cpp includes the full model types.
struct InvoiceTable;
struct ExtendedInvoiceItem;
struct InvoiceItem;
struct InvoiceTotals;
}  // namespace core::zendra::content::old::part

// Its totals hold what was put there; they never follow the rows.
class CInvoiceTable : public ComClassBase<CInvoiceTable, IInvoiceTable> {
 public:
  // The table is shared with the model, not copied. readOnly reaches each row view made now and
  // each row later added through AddItem.
  static ATL::CComPtr<IInvoiceTable> Wrap(std::shared_ptr<core::zendra::content::old::part::InvoiceTable> table,
                                          bool readOnly);

  // Numbers travel as VARIANT in both directions, as they do in every view in this header.
  STDMETHOD(get_TotalWithVatExcluded)(VARIANT* value) override;
  STDMETHOD(put_TotalWithVatExcluded)(VARIANT value) override;
  STDMETHOD(get_Vat)(VARIANT* value) override;
  STDMETHOD(put_Vat)(VARIANT value) override;
  STDMETHOD(get_Total)(VARIANT* value) override;
  STDMETHOD(put_Total)(VARIANT value) override;
  STDMETHOD(get_TotalNet)(VARIANT* value) override;
  STDMETHOD(put_TotalNet)(VARIANT value) override;
  // Returns the same collection on each call, holding the row views in the model's row order.
  STDMETHOD(get_Items)(IValueCollection** value) override;
  // Adds a row to the model and its view to Items, then hands back that view. It is refused on a
  // read-only view.
  STDMETHOD(AddItem)(IExtendedInvoiceItem** result) override;

 private:
  // Set by Wrap, given to every row view and to each put, and checked by AddItem.
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::InvoiceTable> table;
  // Row views wrapped from table->Items, kept beside the table so that every call returns the same
  // views.
  ATL::CComPtr<IValueCollection> items;
};

// A row of the transfer document's goods table: texts, numbers and two enumerated fields, plus
// collections of custom declarations and additional infos.
class CExtendedInvoiceItem : public ComClassBase<CExtendedInvoiceItem, IExtendedInvoiceItem> {
 public:
  static ATL::CComPtr<IExtendedInvoiceItem> Wrap(
      std::shared_ptr<core::zendra::content::old::part::ExtendedInvoiceItem> item, bool readOnly);

  STDMETHOD(get_Product)(BSTR* value) override;
  STDMETHOD(put_Product)(BSTR value) override;
  STDMETHOD(get_UnitCode)(BSTR* value) override;
  STDMETHOD(put_UnitCode)(BSTR value) override;
  STDMETHOD(get_UnitName)(BSTR* value) override;
  STDMETHOD(put_UnitName)(BSTR value) override;
  STDMETHOD(get_Quantity)(VARIANT* value) override;
  STDMETHOD(put_Quantity)(VARIANT value) override;
  STDMETHOD(get_Price)(VARIANT* value) override;
  STDMETHOD(put_Price)(VARIANT value) override;
  STDMETHOD(get_Excise)(BSTR* value) override;
  STDMETHOD(put_Excise)(BSTR value) override;
  // The VAT rate crosses to the host as its name in a BSTR, not as a number.
  STDMETHOD(get_TaxRate)(BSTR* value) override;
  STDMETHOD(put_TaxRate)(BSTR value) override;
  STDMETHOD(get_SubtotalWithVatExcluded)(VARIANT* value) override;
  STDMETHOD(put_SubtotalWithVatExcluded)(VARIANT value) override;
  STDMETHOD(get_Vat)(VARIANT* value) override;
  STDMETHOD(put_Vat)(VARIANT value) override;
  STDMETHOD(get_Subtotal)(VARIANT* value) override;
  STDMETHOD(put_Subtotal)(VARIANT value) override;
  STDMETHOD(get_ItemMark)(BSTR* value) override;
  STDMETHOD(put_ItemMark)(BSTR value) override;
  STDMETHOD(get_AdditionalProperty)(BSTR* value) override;
  STDMETHOD(put_AdditionalProperty)(BSTR value) override;
  STDMETHOD(get_VendorCode)(BSTR* value) override;
  STDMETHOD(put_VendorCode)(BSTR value) override;
  STDMETHOD(get_ToRelease)(VARIANT* value) override;
  STDMETHOD(put_ToRelease)(VARIANT value) override;
  STDMETHOD(get_AccountDebit)(BSTR* value) override;
  STDMETHOD(put_AccountDebit)(BSTR value) override;
  STDMETHOD(get_AccountCredit)(BSTR* value) override;
  STDMETHOD(put_AccountCredit)(BSTR value) override;
  // Both collections are built by Wrap from the model's lists and grow through the two Add methods
  // below.
  STDMETHOD(get_CustomDeclarations)(IValueCollection** value) override;
  STDMETHOD(get_StructedAdditionalInfos)(IValueCollection** value) override;
  STDMETHOD(AddCustomDeclaration)(ICustomDeclaration** result) override;
  STDMETHOD(AddStructedAdditionalInfo)(IStructedAdditionalInfo** result) override;

 private:
  bool readOnly = false;
  // Shared with the owning table's model, so changes made here show in the table's row.
  std::shared_ptr<core::zendra::content::old::part::ExtendedInvoiceItem> item;
  ATL::CComPtr<IValueCollection> customDeclarations;
  ATL::CComPtr<IValueCollection> structedAdditionalInfos;
};

// A plain invoice line. It has no unit name, subtotals or accounts, but it has two list fields
// shown as joined texts.
class CInvoiceItem : public ComClassBase<CInvoiceItem, IInvoiceItem> {
 public:
  static ATL::CComPtr<IInvoiceItem> Wrap(std::shared_ptr<core::zendra::content::old::part::InvoiceItem> item,
                                         bool readOnly);
  // A new view of a row just added to the owner's list, appended to the
  // owner's collection.
  static ATL::CComPtr<IInvoiceItem> WrapAndAppend(IValueCollection* collection,
                                                  std::shared_ptr<core::zendra::content::old::part::InvoiceItem> item,
                                                  bool readOnly);

  STDMETHOD(put_Product)(BSTR value) override;
  STDMETHOD(get_Product)(BSTR* value) override;
  STDMETHOD(put_UnitCode)(BSTR value) override;
  STDMETHOD(get_UnitCode)(BSTR* value) override;
  STDMETHOD(put_Quantity)(VARIANT value) override;
  STDMETHOD(get_Quantity)(VARIANT* value) override;
  STDMETHOD(put_Price)(VARIANT value) override;
  STDMETHOD(get_Price)(VARIANT* value) override;
  // Read back as the model's list joined with ", ". A put hands the whole text to the model
  // setter.
  STDMETHOD(put_CountriesOfOrigin)(BSTR value) override;
  STDMETHOD(get_CountriesOfOrigin)(BSTR* value) override;
  STDMETHOD(put_CustomsDeclarationNumbers)(BSTR value) override;
  STDMETHOD(get_CustomsDeclarationNumbers)(BSTR* value) override;
  STDMETHOD(put_Excise)(BSTR value) override;
  STDMETHOD(get_Excise)(BSTR* value) override;
  STDMETHOD(put_TaxRate)(BSTR value) override;
  STDMETHOD(get_TaxRate)(BSTR* value) override;
  STDMETHOD(put_TotalWithVatExcluded)(VARIANT value) override;
  STDMETHOD(get_TotalWithVatExcluded)(VARIANT* value) override;
  STDMETHOD(put_Vat)(VARIANT value) override;
  STDMETHOD(get_Vat)(VARIANT* value) override;
  STDMETHOD(put_Total)(VARIANT value) override;
  STDMETHOD(get_Total)(VARIANT* value) override;
  STDMETHOD(get_StructedAdditionalInfos)(IValueCollection** value) override;
  // Refused on a read-only line; otherwise the new info's view is appended to
  // StructedAdditionalInfos and returned.
  STDMETHOD(AddStructedAdditionalInfo)(IStructedAdditionalInfo** result) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::InvoiceItem> item;
  // Made by Wrap from the model's infos and grown by AddStructedAdditionalInfo.
  ATL::CComPtr<IValueCollection> structedAdditionalInfos;
};

// Read only: it has no put and so no flag.
class CInvoiceTotals : public ComClassBase<CInvoiceTotals, IInvoiceTotals> {
 public:
  // Takes no readOnly argument because nothing on this view can change the totals.
  static ATL::CComPtr<IInvoiceTotals> Wrap(std::shared_ptr<core::zendra::content::old::part::InvoiceTotals> totals);

  STDMETHOD(get_Total)(VARIANT* value) override;
  STDMETHOD(get_Vat)(VARIANT* value) override;
  STDMETHOD(get_TotalWithVatExcluded)(VARIANT* value) override;

 private:
  // The only state of the view; every getter reads through it.
  std::shared_ptr<core::zendra::content::old::part::InvoiceTotals> totals;
};
