/*
 * Decides which VARTYPEs are accepted and how large each array element is, and implements the
 * VARIANT lifecycle on top of that. VariantClear and VariantCopy check the type with
 * CheckVariantType before changing anything. A VARIANT owns its BSTR, interface or SAFEARRAY
 * unless VT_BYREF is set, in which case it only points at a value held elsewhere. VariantCopy
 * clears the destination, deep-copies into a local VARIANT and assigns it whole. VariantCopyInd
 * follows a reference into a borrowed VARIANT and hands that to VariantCopy to do the duplication.
 */
#include <cstring>

#include "platform/oleauto.h"
#include "variant_types.h"

namespace platform::com {

// Any type with a nonzero size is a valid element type, so the table in ArrayElementSize is the
// single list of supported base types.
bool IsArrayElementType(VARTYPE vt) { return ArrayElementSize(vt) != 0; }

// Zero marks an unsupported type, VT_EMPTY and VT_NULL included. BSTR and interface elements are
// stored as pointers.
ULONG ArrayElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return sizeof(void*);
    case VT_DECIMAL:
      return sizeof(DECIMAL);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

// Only VT_BYREF and VT_ARRAY may accompany the base type. VT_ARRAY | VT_BSTR passes and VT_BYREF |
// VT_NULL fails. A bare VT_VARIANT fails because a VARIANT may hold another only by reference or
// inside an array. VT_ARRAY | VT_BYREF is judged by the array rule.
HRESULT CheckVariantType(VARTYPE vt) {
  const VARTYPE base = vt & VT_TYPEMASK;
  if ((vt & ~(VT_TYPEMASK | VT_BYREF | VT_ARRAY)) != 0) return DISP_E_BADVARTYPE;
  if (vt & VT_ARRAY) return IsArrayElementType(base) ? S_OK : DISP_E_BADVARTYPE;
  if (vt & VT_BYREF) return base == VT_EMPTY || base == VT_NULL || !IsArrayElementType(base) ? DISP_E_BADVARTYPE : S_OK;
  if (base == VT_EMPTY || base == VT_NULL) return S_OK;
  return IsArrayElementType(base) && base != VT_VARIANT ? S_OK : DISP_E_BADVARTYPE;
}

}  // namespace platform::com

using platform::com::CheckVariantType;

// Only vt and the reserved words are set; the value union keeps whatever it held.
void VariantInit(VARIANTARG* pvarg) {
  if (pvarg == nullptr) return;
  pvarg->vt = VT_EMPTY;
  pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
  if (pvarg == nullptr) return E_INVALIDARG;
  HRESULT hr = CheckVariantType(pvarg->vt);
  if (FAILED(hr)) return hr;
  // By-reference values belong to someone else and are never freed. When SafeArrayDestroy refuses
  // a locked array, the VARIANT is returned unchanged.
  if (pvarg->vt & VT_ARRAY) {
    if (!(pvarg->vt & VT_BYREF)) {
      hr = SafeArrayDestroy(pvarg->parray);
      if (FAILED(hr)) return hr;
    }
  } else if (!(pvarg->vt & VT_BYREF)) {
    switch (pvarg->vt) {
      case VT_BSTR:
        SysFreeString(pvarg->bstrVal);
        break;
      case VT_DISPATCH:
      case VT_UNKNOWN:
        if (pvarg->punkVal != nullptr) pvarg->punkVal->Release();
        break;
      default:
        break;
    }
  }
  pvarg->vt = VT_EMPTY;
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  if (pvargDest == nullptr || pvargSrc == nullptr) return E_INVALIDARG;
  // Copying onto itself would clear the source before it is read.
  if (pvargDest == pvargSrc) return S_OK;
  HRESULT hr = CheckVariantType(pvargSrc->vt);
  if (FAILED(hr)) return hr;
  // The source is validated before the destination is cleared, so a bad source leaves the
  // destination intact. A deep copy that fails below leaves the destination VT_EMPTY.
  hr = VariantClear(pvargDest);
  if (FAILED(hr)) return hr;

  VARIANT copy = *pvargSrc;  // the whole 24 bytes: DECIMAL overlaps vt
  // For a by-reference value only the pointer is copied.
  if (!(copy.vt & VT_BYREF)) {
    if (copy.vt & VT_ARRAY) {
      hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
      if (FAILED(hr)) return hr;
    } else if (copy.vt == VT_BSTR) {
      if (pvargSrc->bstrVal != nullptr) {
        copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(pvargSrc->bstrVal),
                                             SysStringByteLen(pvargSrc->bstrVal));
        if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
      }
    } else if (copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) {
      if (copy.punkVal != nullptr) copy.punkVal->AddRef();
    }
  }
  *pvargDest = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc) {
  if (pvarDest == nullptr || pvargSrc == nullptr) return E_INVALIDARG;
  if (!(pvargSrc->vt & VT_BYREF)) return VariantCopy(pvarDest, pvargSrc);
  HRESULT hr = CheckVariantType(pvargSrc->vt);
  if (FAILED(hr)) return hr;
  if (pvargSrc->byref == nullptr) return E_INVALIDARG;

  // Build the dereferenced value in a temporary first: the destination may
  // be the source itself.
  VARIANT value;
  VariantInit(&value);
  const VARTYPE vt = pvargSrc->vt & ~VT_BYREF;
  if (vt == VT_VARIANT) {
    const VARIANT* inner = pvargSrc->pvarVal;
    // A reference to a reference to a VARIANT has no single value.
    if (inner->vt == (VT_BYREF | VT_VARIANT)) return E_INVALIDARG;
    hr = VariantCopyInd(&value, inner);
    if (FAILED(hr)) return hr;
  } else {
    // shallow borrows the string, interface or array the reference points to, and VariantCopy then
    // duplicates it. shallow itself is never cleared.
    VARIANT shallow;
    VariantInit(&shallow);
    shallow.vt = vt;
    // Zeroing all 8 bytes leaves the upper bytes clear when a smaller element is copied in.
    shallow.llVal = 0;
    const void* p = pvargSrc->byref;
    if (vt & VT_ARRAY) {
      shallow.parray = *static_cast<SAFEARRAY* const*>(p);
    } else if (vt == VT_DECIMAL) {
      shallow.decVal = *static_cast<const DECIMAL*>(p);
      // DECIMAL overlays the vt field, so vt is written again after the assignment.
      shallow.vt = VT_DECIMAL;
    } else {
      std::memcpy(&shallow.llVal, p, platform::com::ArrayElementSize(vt));
    }
    // Copy as the owner would: strings, interfaces and arrays are duplicated.
    hr = VariantCopy(&value, &shallow);
    if (FAILED(hr)) return hr;
  }
  // When destination and source are the same, the source is a by-reference VARIANT that owns
  // nothing, so it is simply overwritten.
  if (pvarDest != pvargSrc) {
    hr = VariantClear(pvarDest);
    if (FAILED(hr)) {
      VariantClear(&value);
      return hr;
    }
  }
  *pvarDest = value;
  return S_OK;
}
