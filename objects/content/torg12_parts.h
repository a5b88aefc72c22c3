/*
 * Declares three views over Torg-12 goods models, each a ComClassBase over its host interface. A
 * view co-owns its model through a shared_ptr set by its static Wrap, together with a read-only
 * flag, and every get or put forwards to that model. Forward declarations of the model classes
 * keep their headers out of this one.
 */
#pragma once

// The host's views of the goods part of a Torg-12 waybill: a line, the
// document-wide sums and the table totals. The sums and totals are kept by
// the model: every change of a line's amount or quantity reaches them as new
// minus old, whichever view made it.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::old::part {
class TorgItem;
class Torg12Commons;
class Torg12Totals;
}  // namespace core::zendra::content::old::part

// ExternalCode is written on a read-only line too.
class CTorg12Item : public ComClassBase<CTorg12Item, ITorg12Item> {
 public:
  // The only place shown that sets item and readOnly. The model pointer is taken by value and
  // moved into the view, so the caller keeps its own reference unless it moved its pointer in.
  static ATL::CComPtr<ITorg12Item> Wrap(std::shared_ptr<core::zendra::content::old::part::TorgItem> item,
                                        bool readOnly);

  STDMETHOD(put_Product)(BSTR value) override;
  STDMETHOD(get_Product)(BSTR* value) override;
  STDMETHOD(put_ProductCode)(BSTR value) override;
  STDMETHOD(get_ProductCode)(BSTR* value) override;
  STDMETHOD(put_UnitCode)(BSTR value) override;
  STDMETHOD(get_UnitCode)(BSTR* value) override;
  STDMETHOD(put_UnitName)(BSTR value) override;
  STDMETHOD(get_UnitName)(BSTR* value) override;
  STDMETHOD(put_Feature)(BSTR value) override;
  STDMETHOD(get_Feature)(BSTR* value) override;
  STDMETHOD(put_Sort)(BSTR value) override;
  STDMETHOD(get_Sort)(BSTR* value) override;
  STDMETHOD(put_Article)(BSTR value) override;
  STDMETHOD(get_Article)(BSTR* value) override;
  STDMETHOD(put_ParcelType)(BSTR value) override;
  STDMETHOD(get_ParcelType)(BSTR* value) override;
  STDMETHOD(put_TaxRate)(BSTR value) override;
  STDMETHOD(get_TaxRate)(BSTR* value) override;
  STDMETHOD(put_ParcelCapacity)(INT value) override;
  STDMETHOD(get_ParcelCapacity)(INT* value) override;
  STDMETHOD(put_ParcelsQuantity)(INT value) override;
  STDMETHOD(get_ParcelsQuantity)(INT* value) override;
  STDMETHOD(put_Price)(DOUBLE value) override;
  STDMETHOD(get_Price)(DOUBLE* value) override;
  STDMETHOD(put_TotalWithVatExcluded)(DOUBLE value) override;
  STDMETHOD(get_TotalWithVatExcluded)(DOUBLE* value) override;
  STDMETHOD(put_Vat)(DOUBLE value) override;
  STDMETHOD(get_Vat)(DOUBLE* value) override;
  STDMETHOD(put_Total)(DOUBLE value) override;
  STDMETHOD(get_Total)(DOUBLE* value) override;
  STDMETHOD(put_GrossQuantity)(DOUBLE value) override;
  STDMETHOD(get_GrossQuantity)(DOUBLE* value) override;
  STDMETHOD(put_Quantity)(DOUBLE value) override;
  STDMETHOD(get_Quantity)(DOUBLE* value) override;
  STDMETHOD(put_AdditionalInfo)(BSTR value) override;
  STDMETHOD(get_AdditionalInfo)(BSTR* value) override;
  STDMETHOD(put_ExternalCode)(BSTR value) override;
  STDMETHOD(get_ExternalCode)(BSTR* value) override;

 private:
  // Defaults to false until Wrap sets it. Every put of this class tests it except
  // put_ExternalCode.
  bool readOnly = false;
  // Co-owned line model. Every member dereferences it unchecked, so Wrap must be given a non-null
  // pointer.
  std::shared_ptr<core::zendra::content::old::part::TorgItem> item;
};

// A put of TotalGrossQuantity or TotalQuantity replaces the running sum;
// later line changes add to the value put.
class CTorg12Commons : public ComClassBase<CTorg12Commons, ITorg12Commons> {
 public:
  // Like CTorg12Item::Wrap, the flag and the co-owned sums are set before the interface is
  // returned.
  static ATL::CComPtr<ITorg12Commons> Wrap(std::shared_ptr<core::zendra::content::old::part::Torg12Commons> commons,
                                           bool readOnly);

  // TotalParcelsQuantity and TotalSum have only a getter, so the host cannot write them through
  // this view.
  STDMETHOD(get_TotalParcelsQuantity)(INT* value) override;
  STDMETHOD(get_TotalGrossQuantity)(DOUBLE* value) override;
  STDMETHOD(put_TotalGrossQuantity)(DOUBLE value) override;
  STDMETHOD(get_TotalQuantity)(DOUBLE* value) override;
  STDMETHOD(put_TotalQuantity)(DOUBLE value) override;
  STDMETHOD(get_TotalSum)(DOUBLE* value) override;
  STDMETHOD(get_TotalParcelsQuantityInWords)(BSTR* value) override;
  STDMETHOD(put_TotalParcelsQuantityInWords)(BSTR value) override;
  STDMETHOD(get_TotalGrossQuantityInWords)(BSTR* value) override;
  STDMETHOD(put_TotalGrossQuantityInWords)(BSTR value) override;
  STDMETHOD(get_TotalQuantityInWords)(BSTR* value) override;
  STDMETHOD(put_TotalQuantityInWords)(BSTR value) override;
  STDMETHOD(get_TotalSumInWords)(BSTR* value) override;
  STDMETHOD(put_TotalSumInWords)(BSTR value) override;

 private:
  // Tested by the puts of TotalGrossQuantity, TotalQuantity and the four in-words texts.
  bool readOnly = false;
  // Co-owned sums model, dereferenced without a null test by every member.
  std::shared_ptr<core::zendra::content::old::part::Torg12Commons> commons;
};

// No put looks at the read-only flag: ManualInitialization is always
// switched, and the values are written only in manual mode.
class CTorg12Totals : public ComClassBase<CTorg12Totals, ITorg12Totals> {
 public:
  // Sets the flag and the co-owned totals model before returning the interface.
  static ATL::CComPtr<ITorg12Totals> Wrap(std::shared_ptr<core::zendra::content::old::part::Torg12Totals> totals,
                                          bool readOnly);

  // Each total below is a get/put pair. A put fails with the manual-initialization error whenever
  // get_ManualInitialization would report false.
  STDMETHOD(get_Total)(DOUBLE* value) override;
  STDMETHOD(put_Total)(DOUBLE value) override;
  STDMETHOD(get_Vat)(DOUBLE* value) override;
  STDMETHOD(put_Vat)(DOUBLE value) override;
  STDMETHOD(get_TotalWithVatExcluded)(DOUBLE* value) override;
  STDMETHOD(put_TotalWithVatExcluded)(DOUBLE value) override;
  STDMETHOD(get_GrossQuantity)(DOUBLE* value) override;
  STDMETHOD(put_GrossQuantity)(DOUBLE value) override;
  STDMETHOD(get_Quantity)(DOUBLE* value) override;
  STDMETHOD(put_Quantity)(DOUBLE value) override;
  STDMETHOD(get_ParcelsQuantity)(INT* value) override;
  STDMETHOD(put_ParcelsQuantity)(INT value) override;
  // Call put_ManualInitialization with VARIANT_TRUE before putting any total.
  STDMETHOD(get_ManualInitialization)(VARIANT_BOOL* value) override;
  STDMETHOD(put_ManualInitialization)(VARIANT_BOOL value) override;

 private:
  bool readOnly = false;
  // Co-owned totals model. Every member dereferences it, so Wrap must receive a non-null pointer.
  std::shared_ptr<core::zendra::content::old::part::Torg12Totals> totals;
};
