/*
 * Implements the helpers declared beside it, which every content object shares. There are VARIANT
 * builders for children, texts and amounts, the VAT-rate lookup by name, the put and get of amount
 * properties, and appending a child to a collection this component made. PutAmount picks its path
 * from the kind and from whether the value holds text.
 */
#include "objects/content/content_conventions.h"

#include "addin/details/conversions.h"
#include "addin/details/errors/com_exception.h"
#include "addin/details/own_object.h"
#include "addin/support/value_collection.h"
#include "core/names/signer_names.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/errors/errors.h"

ATL::CComVariant MakeDispatchVariant(IDispatch* object) { return ToVariant(ATL::CComPtr<IDispatch>(object)); }

ATL::CComVariant MakeStringVariant(const std::string& text) { return ToVariant(text); }

ATL::CComVariant AmountToVariant(double value) { return ToVariant(value); }

std::optional<std::int32_t> FindVatRateByName(std::string_view name) { return EnumNames<TaxRate>().FromString(name); }

// A text goes straight to setText unless the kind is Number. Anything else is converted to a
// double first. A Text kind then stores that double formatted with `precision` decimals, and the
// two number kinds hand it to setNumber.
void PutAmount(const VARIANT& value, AmountKind kind, const std::function<void(double)>& setNumber,
               const std::function<void(const std::string&)>& setText, int precision) {
  if (kind != AmountKind::Number && HoldsString(value)) {
    setText(VariantToString(value));
    return;
  }
  const double number = VariantToDouble(value);
  if (kind == AmountKind::Text) {
    setText(core::utils::string::DoubleToString(number, precision, false));
  } else {
    setNumber(number);
  }
}

HRESULT GetAmount(double value, VARIANT* result) {
  return addin::details::ReturnVariant(AmountToVariant(value), result);
}

HRESULT GetAmount(const std::string& text, VARIANT* result) {
  return addin::details::ReturnVariant(MakeStringVariant(text), result);
}

void AppendToCollection(IValueCollection* collection, IDispatch* child) {
  // OwnObject gives null for a collection that is not one of this component's objects, and that is
  // reported as E_POINTER under the creation context.
  CValueCollection* items = OwnObject<CValueCollection>(collection);
  // Owners pass only the collections they made themselves.
  if (items == nullptr) addin::details::errors::ThrowComException(E_POINTER, addin::errors::E_COM_CREATE_INSTANCE);
  // A failing Add is raised as a ComException that carries Add's own HRESULT.
  const HRESULT hr = items->Add(MakeDispatchVariant(child));
  if (FAILED(hr)) addin::details::errors::ThrowComException(hr, addin::errors::E_COM_CREATE_INSTANCE);
}
