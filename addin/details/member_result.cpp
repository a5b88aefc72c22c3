/*
 * Implements the out-pointer result helpers for BSTR text and for moving a VARIANT into the host's
 * slot.
 */
#include "addin/details/member_result.h"

#include "addin/details/conversions.h"

namespace addin::details {

HRESULT ReturnText(std::string_view text, BSTR* result) {
  if (result == nullptr) return E_POINTER;
  BSTR converted = ToBstr(text, "UTF-8");
  if (converted == nullptr) return E_OUTOFMEMORY;
  *result = converted;
  return S_OK;
}

HRESULT ReturnVariant(ATL::CComVariant value, VARIANT* result) noexcept {
  if (result == nullptr) return E_POINTER;
  // Clearing first frees whatever the host's VARIANT held, so Detach never overwrites a live
  // value.
  const HRESULT cleared = VariantClear(result);
  if (FAILED(cleared)) return cleared;
  return value.Detach(result);
}

}  // namespace addin::details
