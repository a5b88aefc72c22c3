// VariantChangeType(Ex): the coercions that late-bound calls need between the
// integer, real, CY, DATE, BSTR, BOOL, DECIMAL and object types, with the
// platform's results and error codes. Text is read and written as locale 1033
// writes it, whatever the LCID and the process locale.

#include <cfloat>
#include <cmath>
#include <limits>

#include "numeric.h"
#include "platform/oleauto.h"
#include "variant_time.h"
#include "variant_types.h"

namespace platform::com {
namespace {

bool IsObject(VARTYPE vt) { return vt == VT_DISPATCH || vt == VT_UNKNOWN; }

// int128 holds every bound below in one signed type, including the VT_UI8 maximum
// 18446744073709551615, which does not fit in LONGLONG, and the negative VT_I8 minimum.
struct IntegerRange {
  int128 min;
  int128 max;
};

// Fills the inclusive bounds of each integer VARTYPE and returns false for any other type;
// NumberToTarget uses the result to tell integer targets from the rest. VT_INT shares VT_I4's
// bounds and VT_UINT shares VT_UI4's.
bool RangeOf(VARTYPE vt, IntegerRange* range) {
  switch (vt) {
    case VT_I1: *range = {-128, 127}; return true;
    case VT_UI1: *range = {0, 255}; return true;
    case VT_I2: *range = {-32768, 32767}; return true;
    case VT_UI2: *range = {0, 65535}; return true;
    case VT_I4:
    case VT_INT: *range = {std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()}; return true;
    case VT_UI4:
    case VT_UINT: *range = {0, std::numeric_limits<ULONG>::max()}; return true;
    case VT_I8: *range = {std::numeric_limits<LONGLONG>::min(), std::numeric_limits<LONGLONG>::max()}; return true;
    case VT_UI8: *range = {0, std::numeric_limits<ULONGLONG>::max()}; return true;
    default: return false;
  }
}

void StoreInteger(VARTYPE vt, int128 value, VARIANT* out) {
  // Clearing all eight bytes first means a narrower member leaves no stale bytes of the union
  // behind. The casts truncate, so callers range-check first, or pass a boolean whose -1 becomes
  // 255 as VT_UI1.
  out->llVal = 0;
  switch (vt) {
    case VT_I1: out->cVal = static_cast<CHAR>(value); break;
    case VT_UI1: out->bVal = static_cast<BYTE>(value); break;
    case VT_I2: out->iVal = static_cast<SHORT>(value); break;
    case VT_UI2: out->uiVal = static_cast<USHORT>(value); break;
    case VT_I4: out->lVal = static_cast<LONG>(value); break;
    case VT_INT: out->intVal = static_cast<INT>(value); break;
    case VT_UI4: out->ulVal = static_cast<ULONG>(value); break;
    case VT_UINT: out->uintVal = static_cast<UINT>(value); break;
    case VT_I8: out->llVal = static_cast<LONGLONG>(value); break;
    case VT_UI8: out->ullVal = static_cast<ULONGLONG>(value); break;
    default: break;
  }
  out->vt = vt;
}

// The number a VARIANT of a numeric type (or VT_EMPTY, or VT_BOOL) holds.
bool NumberOf(const VARIANT& v, Number* n) {
  Number r;
  switch (v.vt) {
    case VT_EMPTY: r.i = 0; break;
    // VARIANT_TRUE is -1, so a true boolean yields the integer -1 here.
    case VT_BOOL: r.i = v.boolVal; break;
    case VT_I1: r.i = v.cVal; break;
    case VT_UI1: r.i = v.bVal; break;
    case VT_I2: r.i = v.iVal; break;
    case VT_UI2: r.i = v.uiVal; break;
    case VT_I4: r.i = v.lVal; break;
    case VT_INT: r.i = v.intVal; break;
    case VT_UI4: r.i = v.ulVal; break;
    case VT_UINT: r.i = v.uintVal; break;
    case VT_I8: r.i = v.llVal; break;
    case VT_UI8: r.i = v.ullVal; break;
    case VT_R4: r.kind = Number::kReal; r.d = v.fltVal; break;
    case VT_R8: r.kind = Number::kReal; r.d = v.dblVal; break;
    // DATE is a double, so it joins the real kind and converts like VT_R8.
    case VT_DATE: r.kind = Number::kReal; r.d = v.date; break;
    case VT_CY: r.kind = Number::kCy; r.cy = v.cyVal.int64; break;
    case VT_DECIMAL: r.kind = Number::kDec; r.dec = v.decVal; break;
    default: return false;
  }
  *n = r;
  return true;
}

HRESULT StoreBstr(const std::u16string& text, VARIANT* out) {
  // The length is passed explicitly, so embedded NULs in the text survive. On allocation failure
  // `out` is left untouched.
  BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (b == nullptr) return E_OUTOFMEMORY;
  out->vt = VT_BSTR;
  out->bstrVal = b;
  return S_OK;
}

// Builds the text form of a non-object, non-string value. Integer types fall to the default branch
// through NumberOf; a type that NumberOf rejects, such as VT_VARIANT, is a type mismatch.
HRESULT NumberToText(const VARIANT& v, USHORT flags, VARIANT* out) {
  switch (v.vt) {
    case VT_EMPTY: return StoreBstr(u"", out);
    case VT_BOOL:
      if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) return StoreBstr(v.boolVal ? u"True" : u"False", out);
      return StoreBstr(v.boolVal ? u"-1" : u"0", out);
    case VT_R4: return StoreBstr(FormatReal(v.fltVal, 7), out);
    case VT_R8: return StoreBstr(FormatReal(v.dblVal, 15), out);
    case VT_DATE:
      // A date outside the valid range fails with DISP_E_OVERFLOW rather than producing text.
      if (!IsValidDate(v.date)) return DISP_E_OVERFLOW;
      return StoreBstr(FormatDate(v.date), out);
    case VT_CY: return StoreBstr(FormatCurrency(v.cyVal.int64), out);
    case VT_DECIMAL: return StoreBstr(FormatDecimal(v.decVal), out);
    default: {
      Number n;
      if (!NumberOf(v, &n)) return DISP_E_TYPEMISMATCH;
      return StoreBstr(FormatInteger(n.i), out);
    }
  }
}

HRESULT NumberToTarget(const Number& n, bool from_bool, VARTYPE vt, VARIANT* out) {
  HRESULT hr = S_OK;
  IntegerRange range;
  if (RangeOf(vt, &range)) {
    // A boolean keeps its bits: true (-1) is 255 as VT_UI1, as on the platform.
    if (from_bool) {
      StoreInteger(vt, n.i, out);
      return S_OK;
    }
    int128 value;
    // ToInteger rejects values outside [range.min, range.max] with a failing code, and `out` is
    // written only on success.
    hr = ToInteger(n, range.min, range.max, &value);
    if (SUCCEEDED(hr)) StoreInteger(vt, value, out);
    return hr;
  }
  switch (vt) {
    case VT_BOOL:
      // Any nonzero value is true, so 0.5 or -3 both become VARIANT_TRUE.
      out->boolVal = IsZero(n) ? VARIANT_FALSE : VARIANT_TRUE;
      out->vt = VT_BOOL;
      return S_OK;
    case VT_R4:
    case VT_R8:
    case VT_DATE: {
      double d;
      hr = ToDouble(n, &d);
      if (FAILED(hr)) return hr;
      if (vt == VT_R4) {
        // Only finite magnitudes beyond FLT_MAX fail; for example, 1e39 overflows, while an
        // infinity or NaN passes through the cast unchanged.
        if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
        out->fltVal = static_cast<float>(d);
      } else if (vt == VT_DATE) {
        if (!IsValidDate(d)) return DISP_E_OVERFLOW;
        out->date = d;
      } else {
        out->dblVal = d;
      }
      out->vt = vt;
      return S_OK;
    }
    case VT_CY:
      hr = ToCurrency(n, &out->cyVal.int64);
      if (SUCCEEDED(hr)) out->vt = VT_CY;
      return hr;
    case VT_DECIMAL: {
      DECIMAL d;
      hr = ToDecimal(n, &d);
      if (FAILED(hr)) return hr;
      out->decVal = d;
      out->vt = VT_DECIMAL;
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

// `word` must already be lower case. Only ASCII A to Z in `text` is folded.
bool EqualsIgnoringCase(std::u16string_view text, std::u16string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != word[i]) return false;
  }
  return true;
}

// Only space, tab, CR and LF are stripped, and only at the two ends.
std::u16string_view Trim(std::u16string_view s) {
  auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

HRESULT TextToTarget(const VARIANT& v, VARTYPE vt, VARIANT* out) {
  // A null BSTR reads as the empty string, since SysStringLen returns 0 for it.
  const std::u16string_view text(v.bstrVal == nullptr ? u"" : v.bstrVal, SysStringLen(v.bstrVal));
  if (vt == VT_DATE) {
    DATE d;
    const HRESULT hr = ParseDate(text, &d);
    if (SUCCEEDED(hr)) {
      out->date = d;
      out->vt = VT_DATE;
    }
    return hr;
  }
  if (vt == VT_BOOL) {
    const std::u16string_view word = Trim(text);
    // For example, " TRUE " trims to "TRUE" and matches "true". Text that is neither word falls
    // through to numeric parsing below.
    if (EqualsIgnoringCase(word, u"true") || EqualsIgnoringCase(word, u"false")) {
      out->boolVal = EqualsIgnoringCase(word, u"true") ? VARIANT_TRUE : VARIANT_FALSE;
      out->vt = VT_BOOL;
      return S_OK;
    }
  }
  NumberText parsed;
  if (!ParseNumberText(text, &parsed)) return DISP_E_TYPEMISMATCH;
  Number n;
  // Real targets parse straight to double. Every other target except VT_BOOL goes through DECIMAL,
  // so integer and currency text parse exactly before NumberToTarget range-checks them.
  if (vt == VT_R4 || vt == VT_R8) {
    n.kind = Number::kReal;
    const HRESULT hr = DoubleFromText(parsed, &n.d);
    if (FAILED(hr)) return hr;
  } else if (vt == VT_BOOL && parsed.digits.empty()) {
    n.i = 0;
  } else if (vt == VT_BOOL) {
    n.i = 1;
  } else {
    n.kind = Number::kDec;
    const HRESULT hr = DecimalFromText(parsed, &n.dec);
    if (FAILED(hr)) return hr;
  }
  return NumberToTarget(n, false, vt, out);
}

// Declared ahead because Convert and ObjectToTarget call each other.
HRESULT ObjectToTarget(const VARIANT& v, LCID lcid, USHORT flags, VARTYPE vt, VARIANT* out);

// `v` is not by reference and is not an array.
HRESULT Convert(const VARIANT& v, LCID lcid, USHORT flags, VARTYPE vt, VARIANT* out) {
  // The order of the checks below matters. Same-type copies come first, then arrays,
  // VT_EMPTY/VT_NULL and VT_ERROR are screened, and only then is the value dispatched by kind.
  if (v.vt == vt) return VariantCopy(out, &v);
  if ((v.vt & VT_ARRAY) || (vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
  // VT_NULL to VT_EMPTY succeeds without writing, leaving `out` as the caller initialised it.
  if (vt == VT_EMPTY) return v.vt == VT_NULL ? S_OK : DISP_E_TYPEMISMATCH;
  if (v.vt == VT_NULL || vt == VT_NULL) return DISP_E_TYPEMISMATCH;
  if (v.vt == VT_ERROR || vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
  // Object sources are tested before object targets, so object-to-object conversion goes to
  // QueryInterface while number-to-object conversion is a mismatch.
  if (IsObject(v.vt)) return ObjectToTarget(v, lcid, flags, vt, out);
  if (IsObject(vt)) return DISP_E_TYPEMISMATCH;
  // BSTR-to-BSTR was already handled by the copy above, so the two branches here never meet the
  // same pair.
  if (v.vt == VT_BSTR) return TextToTarget(v, vt, out);
  if (vt == VT_BSTR) return NumberToText(v, flags, out);
  Number n;
  if (!NumberOf(v, &n)) return DISP_E_TYPEMISMATCH;
  return NumberToTarget(n, v.vt == VT_BOOL, vt, out);
}

HRESULT ObjectToTarget(const VARIANT& v, LCID lcid, USHORT flags, VARTYPE vt, VARIANT* out) {
  IUnknown* unknown = v.punkVal;
  // A null source object yields a null object of the target type. A failing QueryInterface returns
  // its own error, not a type mismatch.
  if (IsObject(vt)) {
    const IID& iid = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
    void* p = nullptr;
    if (unknown != nullptr) {
      const HRESULT hr = unknown->QueryInterface(iid, &p);
      if (FAILED(hr)) return hr;
    }
    out->punkVal = static_cast<IUnknown*>(p);
    out->vt = vt;
    return S_OK;
  }
  // Any other type is the object's value property.
  if ((flags & VARIANT_NOVALUEPROP) || unknown == nullptr) return DISP_E_TYPEMISMATCH;
  IDispatch* dispatch = nullptr;
  HRESULT hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT value;
  VariantInit(&value);
  // Reads the default member (DISPID_VALUE) as a property with no arguments.
  hr = dispatch->Invoke(DISPID_VALUE, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
  dispatch->Release();
  // An object without a value property is a value of the wrong type.
  if (hr == DISP_E_MEMBERNOTFOUND) return DISP_E_TYPEMISMATCH;
  if (FAILED(hr)) return hr;
  VARIANT plain;
  VariantInit(&plain);
  // A by-reference result is dereferenced here, meeting Convert's precondition.
  hr = VariantCopyInd(&plain, &value);
  VariantClear(&value);
  if (FAILED(hr)) return hr;
  // One level only: an object whose value is again an object does not convert.
  hr = IsObject(plain.vt) ? DISP_E_TYPEMISMATCH : Convert(plain, lcid, flags | VARIANT_NOVALUEPROP, vt, out);
  VariantClear(&plain);
  return hr;
}

}  // namespace
}  // namespace platform::com

using namespace platform::com;

HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags,
                            VARTYPE vt) {
  // Source errors return CheckVariantType's own code, while a by-reference or unknown target type
  // is DISP_E_BADVARTYPE.
  if (pvargDest == nullptr || pvarSrc == nullptr) return E_INVALIDARG;
  HRESULT hr = CheckVariantType(pvarSrc->vt);
  if (FAILED(hr)) return hr;
  if ((vt & VT_BYREF) || FAILED(CheckVariantType(vt))) return DISP_E_BADVARTYPE;

  VARIANT value;
  VariantInit(&value);
  // Copying with VariantCopyInd converts a by-reference source by value and leaves `pvarSrc`
  // unchanged.
  hr = VariantCopyInd(&value, pvarSrc);
  if (FAILED(hr)) return hr;
  VARIANT result;
  VariantInit(&result);
  hr = Convert(value, lcid, wFlags, vt, &result);
  // The copy is cleared before `hr` is checked, so it is freed on both success and failure.
  VariantClear(&value);
  if (FAILED(hr)) return hr;
  // The destination may be the source; it is replaced only on success.
  hr = VariantClear(pvargDest);
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  *pvargDest = result;
  return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
  // The locale passed here does not affect the result, since text is read and written as locale
  // 1033 writes it.
  return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}
