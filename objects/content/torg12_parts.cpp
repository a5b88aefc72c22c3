/*
 * Maps the host's property calls for a Torg-12 goods line, its document-wide sums and its table
 * totals onto shared model objects. Each class is made by a Wrap that fills in the read-only flag
 * and the model pointer, and every getter then reads that model while every setter writes it. Most
 * bodies come from macros. Item and sums setters pass the read-only flag to RunContentPut, while
 * the totals' setters instead require that manual initialization was switched on first. Text
 * enters through FromBstr and leaves through ReturnText.
 */
#include "objects/content/torg12_parts.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/content/old/part/torg12_commons.h"
#include "core/content/old/part/torg12_totals.h"
#include "core/content/old/part/torg_item.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "objects/content/content_conventions.h"

using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::content::old::part::Torg12Commons;
using core::zendra::content::old::part::Torg12Totals;
using core::zendra::content::old::part::TorgItem;

// A property over a model value of the interface's own type (INT, DOUBLE):
// the put copies it to the model's setter after the read-only test.
#define ZENDRA_TORG_VALUE(Class, Context, Model, Type, Name)                                           \
  STDMETHODIMP Class::get_##Name(Type* value) { return ReturnValue<Type>(Model->Get##Name(), value); } \
  STDMETHODIMP Class::put_##Name(Type value) {                                                         \
    return RunContentPut<Class>(Context, readOnly, [&] { Model->Set##Name(value); });                  \
  }

// Text counterpart of ZENDRA_TORG_VALUE. Here the get also runs inside RunMember under the
// context. The put converts the BSTR with FromBstr inside the lambda, so nothing is converted or
// written unless RunContentPut runs that lambda.
#define ZENDRA_TORG_TEXT(Class, Context, Model, Name)                                           \
  STDMETHODIMP Class::get_##Name(BSTR* value) {                                                 \
    return RunMember<Class>(Context, [&] { return ReturnText(Model->Get##Name(), value); });    \
  }                                                                                             \
  STDMETHODIMP Class::put_##Name(BSTR value) {                                                  \
    return RunContentPut<Class>(Context, readOnly, [&] { Model->Set##Name(FromBstr(value)); }); \
  }

// ---- CTorg12Item

ATL::CComPtr<ITorg12Item> CTorg12Item::Wrap(std::shared_ptr<TorgItem> item, bool readOnly) {
  // CreateInstance yields the interface pointer to hand out and the object behind it. The fields
  // are set through the object before the interface leaves this function, so no caller sees the
  // view without its model.
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->item = std::move(item);
  return itf;
}

// The context is built by literal concatenation: ZENDRA_ITEM_TEXT(Product) gives u"Torg12Item."
// "Product", which the compiler joins into u"Torg12Item.Product". The resulting get_Product and
// put_Product call item->GetProduct and item->SetProduct.
#define ZENDRA_ITEM_TEXT(Name) ZENDRA_TORG_TEXT(CTorg12Item, u"Torg12Item." #Name, item, Name)
#define ZENDRA_ITEM_VALUE(Type, Name) ZENDRA_TORG_VALUE(CTorg12Item, u"Torg12Item." #Name, item, Type, Name)
ZENDRA_ITEM_TEXT(Product)
ZENDRA_ITEM_TEXT(ProductCode)
ZENDRA_ITEM_TEXT(UnitCode)
ZENDRA_ITEM_TEXT(UnitName)
ZENDRA_ITEM_TEXT(Feature)
ZENDRA_ITEM_TEXT(Sort)
ZENDRA_ITEM_TEXT(Article)
ZENDRA_ITEM_TEXT(ParcelType)
// Free text: "без ндс" in any letter case is stored as the empty text.
ZENDRA_ITEM_TEXT(TaxRate)
ZENDRA_ITEM_VALUE(INT, ParcelCapacity)
ZENDRA_ITEM_VALUE(INT, ParcelsQuantity)
ZENDRA_ITEM_VALUE(DOUBLE, Price)
ZENDRA_ITEM_VALUE(DOUBLE, TotalWithVatExcluded)
ZENDRA_ITEM_VALUE(DOUBLE, Vat)
ZENDRA_ITEM_VALUE(DOUBLE, Total)
ZENDRA_ITEM_VALUE(DOUBLE, GrossQuantity)
ZENDRA_ITEM_VALUE(DOUBLE, Quantity)
ZENDRA_ITEM_TEXT(AdditionalInfo)
#undef ZENDRA_ITEM_TEXT
#undef ZENDRA_ITEM_VALUE

STDMETHODIMP CTorg12Item::get_ExternalCode(BSTR* value) {
  return RunMember<CTorg12Item>(u"Torg12Item.ExternalCode", [&] { return ReturnText(item->GetExternalCode(), value); });
}

// The host's own code for the line, kept on a received document too.
STDMETHODIMP CTorg12Item::put_ExternalCode(BSTR value) {
  // Written by hand rather than with ZENDRA_ITEM_TEXT. It goes through RunMember, which takes no
  // read-only flag, and it returns S_OK itself once the model is set.
  return RunMember<CTorg12Item>(u"Torg12Item.ExternalCode", [&] {
    item->SetExternalCode(FromBstr(value));
    return S_OK;
  });
}

// ---- CTorg12Commons

ATL::CComPtr<ITorg12Commons> CTorg12Commons::Wrap(std::shared_ptr<Torg12Commons> commons, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->commons = std::move(commons);
  return itf;
}

// This getter and get_TotalSum have no put. Their value is returned straight from the model, with
// no RunMember context around it.
STDMETHODIMP CTorg12Commons::get_TotalParcelsQuantity(INT* value) {
  return ReturnValue<INT>(commons->GetTotalParcelsQuantity(), value);
}

STDMETHODIMP CTorg12Commons::get_TotalSum(DOUBLE* value) { return ReturnValue<DOUBLE>(commons->GetTotalSum(), value); }

#define ZENDRA_COMMONS_TEXT(Name) ZENDRA_TORG_TEXT(CTorg12Commons, u"Torg12Commons." #Name, commons, Name)
ZENDRA_TORG_VALUE(CTorg12Commons, u"Torg12Commons.TotalGrossQuantity", commons, DOUBLE, TotalGrossQuantity)
ZENDRA_TORG_VALUE(CTorg12Commons, u"Torg12Commons.TotalQuantity", commons, DOUBLE, TotalQuantity)
ZENDRA_COMMONS_TEXT(TotalParcelsQuantityInWords)
ZENDRA_COMMONS_TEXT(TotalGrossQuantityInWords)
ZENDRA_COMMONS_TEXT(TotalQuantityInWords)
ZENDRA_COMMONS_TEXT(TotalSumInWords)
#undef ZENDRA_COMMONS_TEXT

// ---- CTorg12Totals

ATL::CComPtr<ITorg12Totals> CTorg12Totals::Wrap(std::shared_ptr<Torg12Totals> totals, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->totals = std::move(totals);
  return itf;
}

// Each total's put runs inside RunMember under u"Torg12Totals.<Name>" and reaches the setter only
// while the model reports manual initialization. Otherwise the Exception with
// E_ZENDRA_CLIENT_MANUAL_INITIALIZATION is thrown before Set is called, so the stored total stays
// as it was. For example, put_Vat(18.0) on totals whose flag is false leaves GetVat unchanged.
#define ZENDRA_TOTAL(Type, Name)                                                                                \
  STDMETHODIMP CTorg12Totals::get_##Name(Type* value) { return ReturnValue<Type>(totals->Get##Name(), value); } \
  STDMETHODIMP CTorg12Totals::put_##Name(Type value) {                                                          \
    return RunMember<CTorg12Totals>(u"Torg12Totals." #Name, [&] {                                               \
      if (!totals->GetManualInitialization())                                                                   \
        throw core::utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_MANUAL_INITIALIZATION);          \
      totals->Set##Name(value);                                                                                 \
      return S_OK;                                                                                              \
    });                                                                                                         \
  }
ZENDRA_TOTAL(DOUBLE, Total)
ZENDRA_TOTAL(DOUBLE, Vat)
ZENDRA_TOTAL(DOUBLE, TotalWithVatExcluded)
ZENDRA_TOTAL(DOUBLE, GrossQuantity)
ZENDRA_TOTAL(DOUBLE, Quantity)
ZENDRA_TOTAL(INT, ParcelsQuantity)
#undef ZENDRA_TOTAL

STDMETHODIMP CTorg12Totals::get_ManualInitialization(VARIANT_BOOL* value) {
  return RunMember<CTorg12Totals>(u"Torg12Totals.ManualInitialization",
                                  [&] { return ReturnValue(ToVariantBool(totals->GetManualInitialization()), value); });
}

// Switching this flag is what opens or closes the six value puts above. FromVariantBool turns the
// host's VARIANT_BOOL into the model's bool.
STDMETHODIMP CTorg12Totals::put_ManualInitialization(VARIANT_BOOL value) {
  return RunMember<CTorg12Totals>(u"Torg12Totals.ManualInitialization", [&] {
    totals->SetManualInitialization(FromVariantBool(value));
    return S_OK;
  });
}
