#pragma once

// What every content object shares: the shape of its puts (the read-only test
// before anything is converted), the VARIANTs of children and texts, the
// three kinds of amount properties and the VAT-rate names.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "addin/details/member_result.h"
#include "addin/typelib/addin_zendra_api.h"
#include "objects/content/read_only.h"
#include "platform/atl/atlcomcli.h"
#include "platform/oleauto.h"

// VT_DISPATCH holding the object with one more reference; a null object
// gives VT_EMPTY, which CValueCollection::Add skips.
ATL::CComVariant MakeDispatchVariant(IDispatch* object);
template <class I>
ATL::CComVariant MakeDispatchVariant(const ATL::CComPtr<I>& object) {
  return MakeDispatchVariant(static_cast<IDispatch*>(object.p));
}

// VT_BSTR of the UTF-8 text.
ATL::CComVariant MakeStringVariant(const std::string& text);

// VT_R8 of a model amount, or VT_EMPTY for the absent marker (the largest
// finite double), infinity and NaN.
ATL::CComVariant AmountToVariant(double value);

// The VAT rate whose name equals the text byte for byte, the first in value
// order; nothing when no name does.
std::optional<std::int32_t> FindVatRateByName(std::string_view name);

// How the model keeps an amount property, and so what its put accepts.
enum class AmountKind {
  // A double: every put goes through VariantToDouble.
  Number,
  // A double whose model also reads texts: a text (VT_BSTR, directly or by
  // reference) goes to the text setter, which parses it as stod does; any
  // other type through VariantToDouble to the number setter.
  NumberWithTextInput,
  // A text: a text is stored as given; any other type goes through
  // VariantToDouble and is stored with `precision` decimals, trailing zeros
  // and a trailing point removed.
  Text,
};

// The put of an amount property, after the read-only test. `setNumber` is
// unused for a text amount. Only a text takes the text path: a boolean, an
// object or a decimal is refused by VariantToDouble (E_WRONG_VARIANT_TYPE
// naming the dereferenced type) and never read as a string.
void PutAmount(const VARIANT& value, AmountKind kind, const std::function<void(double)>& setNumber,
               const std::function<void(const std::string&)>& setText, int precision = 2);

// The get of an amount property: a number amount as AmountToVariant, a text
// amount as VT_BSTR (empty when never set). E_POINTER for a null out pointer,
// the HRESULT of a failing clear of the host's VARIANT.
HRESULT GetAmount(double value, VARIANT* result);
HRESULT GetAmount(const std::string& text, VARIANT* result);

// The shape of every put and Add method of a content object: the read-only
// test, then the work, every exception reported under the member's context.
template <class CX, class Work>
HRESULT RunContentPut(const char16_t* context, bool readOnly, Work&& work) noexcept {
  return addin::details::RunMember<CX>(context, [&]() -> HRESULT {
    ThrowIfReadOnly(readOnly);
    work();
    return S_OK;
  });
}

// Appends the child, as VT_DISPATCH, to a collection that this component
// made, and returns it: the last step of every WrapAndAppend.
void AppendToCollection(IValueCollection* collection, IDispatch* child);
template <class I>
ATL::CComPtr<I> AppendToCollection(IValueCollection* collection, ATL::CComPtr<I> child) {
  AppendToCollection(collection, static_cast<IDispatch*>(child.p));
  return child;
}
