/*
 * Converts values at the COM boundary between the add-in's UTF-8 text, booleans, dates, numbers
 * and ids and the host's BSTR, VARIANT_BOOL, DATE and VARIANT forms. Most text paths end in
 * Utf8ToBstr, which converts UTF-8 straight into the BSTR it returns. VARIANT readers all start
 * with DerefVariant, so by-reference arguments are read like plain ones. A refused VARIANT type
 * raises E_WRONG_VARIANT_TYPE through ThrowWrongType.
 */
#include "addin/details/conversions.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "addin/details/host_level.h"
#include "core/domain/document/document_id.h"
#include "core/domain/id/zendra_id.h"
#include "foundation/core/utils/datetime.h"
#include "foundation/babel/unicode.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/string/numbers.h"
#include "foundation/errors/errors.h"
#include "foundation/liberror/system_exception.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/unicode.h"

namespace {

namespace unicode = zplatform::unicode;

// A new BSTR of UTF-8 text, converted straight into it: the results and
// errors of the iconv conversion, without a UTF-16 copy in between. Null
// when the allocation fails.
BSTR Utf8ToBstr(const char* data, std::size_t size) {
  // A short text is converted once, onto the stack, and then copied: no
  // counting pass (a Reject conversion writes at most one unit per byte).
  constexpr std::size_t kShort = 256;
  // With at most 256 bytes the 256-unit stack buffer cannot overflow, since each byte yields at
  // most one unit.
  if (size <= kShort) {
    char16_t units[kShort];
    const unicode::Outcome outcome = unicode::Utf8ToUtf16(data, size, units, unicode::IllFormed::Reject);
    if (outcome.status != unicode::Status::Ok) babel::throw_conversion_error(outcome.status);
    // SysAllocStringLen copies exactly `written` units. Zero units still give an empty, non-null
    // BSTR.
    return SysAllocStringLen(platform::as_wide(units), static_cast<UINT>(outcome.written));
  }
  // Longer text is counted first, so the BSTR is allocated once at its exact length and filled in
  // place.
  const std::size_t units = unicode::Utf16Count(data, size);
  // SysAllocStringLen takes a UINT length, so a count beyond it is reported as a failed allocation
  // (null).
  if (units > std::numeric_limits<UINT>::max()) return nullptr;
  BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(units));
  if (text == nullptr) return nullptr;
  const unicode::Outcome outcome = unicode::Utf8ToUtf16(data, size, platform::as_u16(text), unicode::IllFormed::Reject);
  // The half-filled BSTR is freed before raising, so a rejected input leaks nothing.
  if (outcome.status != unicode::Status::Ok) {
    SysFreeString(text);
    babel::throw_conversion_error(outcome.status);
  }
  return text;
}

[[noreturn]] void ThrowWrongType(std::u16string details) {
  throw core::utils::exception::Exception(addin::errors::E_WRONG_VARIANT_TYPE, std::move(details));
}

}  // namespace

std::string FromBstr(BSTR text) { return babel::utf16le_to_utf8(platform::as_u16(text), SysStringLen(text)); }

BSTR ToBstr(const char* data, std::size_t size, std::string_view encoding) {
  // A UTF-8 name takes the direct path. Any other encoding goes through an intermediate UTF-16
  // string and one more copy.
  if (babel::names_utf8(encoding)) return Utf8ToBstr(data, size);
  std::u16string wide = zn1cutils::convert_to_wstring(size, data, encoding, "UTF-16LE");
  return SysAllocStringLen(platform::as_wide(wide.data()), static_cast<UINT>(wide.size()));
}

BSTR ToBstr(std::string_view text, std::string_view encoding) { return ToBstr(text.data(), text.size(), encoding); }

HRESULT OptionalStringToBstr(BSTR* result, const std::optional<std::string>& text) {
  if (result == nullptr) return E_POINTER;
  // An absent text becomes an empty view, so the host gets an empty BSTR rather than null. *result
  // is written only once a BSTR exists.
  BSTR converted = ToBstr(text ? std::string_view(*text) : std::string_view(), "UTF-8");
  if (converted == nullptr) return E_OUTOFMEMORY;
  *result = converted;
  return S_OK;
}

BSTR ZendraIdToBstr(const core::zendra::id::ZendraId& id) {
  // The empty id is answered without calling Text(), giving an empty BSTR.
  if (id.IsEmpty()) return ToBstr(std::string_view(), "UTF-8");
  return ToBstr(id.Text(), "UTF-8");
}

BSTR BoxIdToBstr(const core::zendra::id::BoxId& id, bool addressForm) {
  if (id.IsEmpty()) return ToBstr(std::string_view(), "UTF-8");
  return addressForm ? ToBstr(id.ToAddressForm(), "UTF-8") : ToBstr(id.Text(), "UTF-8");
}

ATL::CComVariant DerefVariant(const VARIANT& value) {
  ATL::CComVariant copy;
  // VariantCopyInd resolves a VT_BYREF into an owned value, e.g. VT_BYREF|VT_BSTR becomes a
  // VT_BSTR copy. The CComVariant frees that copy when it goes out of scope.
  HRESULT hr = (value.vt & VT_BYREF) != 0 ? VariantCopyInd(&copy, &value) : VariantCopy(&copy, &value);
  if (FAILED(hr)) throw liberror::SystemException(hr, "Unable to deref VARIANT");
  return copy;
}

double VariantToDouble(const VARIANT& value) {
  ATL::CComVariant plain = DerefVariant(value);
  switch (plain.vt) {
    case VT_I4:
      return plain.lVal;
    case VT_INT:
      return plain.intVal;
    case VT_R4:
      return plain.fltVal;
    case VT_R8:
      return plain.dblVal;
    case VT_I8:
      // Above 2^53 an integer may not be exactly representable, so the result is the nearest
      // double.
      return static_cast<double>(plain.llVal);
    default:
      // ThrowWrongType never returns, so no value is needed after the switch. A VT_BSTR argument
      // gives "Unexpected VT_VARIANT: 8".
      ThrowWrongType(u"Unexpected VT_VARIANT: " + zn1cutils::utf8_to_utf16(std::to_string(plain.vt)));
  }
}

std::string VariantToString(const VARIANT& value) {
  ATL::CComVariant plain = DerefVariant(value);
  // The members read only strings; anything else is refused rather than read
  // through the wrong member of the union.
  if (plain.vt != VT_BSTR) ThrowWrongType(u"Unexpected VT_VARIANT: " + zn1cutils::utf8_to_utf16(std::to_string(plain.vt)));
  return FromBstr(plain.bstrVal);
}

IDispatch* VariantToDispatch(const VARIANT& value) {
  ATL::CComVariant plain = DerefVariant(value);
  // Here the details text is empty, unlike the other readers.
  if (plain.vt != VT_DISPATCH) ThrowWrongType(std::u16string());
  // The caller's argument keeps the object alive.
  return plain.pdispVal;
}

// Dereferencing first makes a string passed by reference count as a string too.
bool HoldsString(const VARIANT& value) { return DerefVariant(value).vt == VT_BSTR; }

VARIANT_BOOL ToVariantBool(bool value) {
  if (!value) return VARIANT_FALSE;
  // False is always 0. True is VARIANT_TRUE (-1), except at host level 1, where it is 1.
  return GetHostLevel() == 1 ? static_cast<VARIANT_BOOL>(1) : VARIANT_TRUE;
}

VARIANT_BOOL ToVariantBool(const std::atomic<bool>& value) { return ToVariantBool(value.load()); }

VARIANT_BOOL ToVariantBool(const std::optional<bool>& value) { return ToVariantBool(value.value_or(false)); }

// Any non-zero value reads as true, so both 1 and -1 are accepted.
bool FromVariantBool(VARIANT_BOOL value) { return value != 0; }

DATE ToVariantTime(const core::utils::DateTime& date) { return date.ToVariantTime(); }

DATE DateStringToVariantTime(const std::string& text) {
  return ToVariantTime(core::utils::DateTime(text, core::utils::DateTime::kUnspecified));
}

DATE TicksToVariantTime(std::int64_t ticks) {
  // Zero ticks are treated as no date and give 0.0 rather than the 1970 day.
  if (ticks == 0) return 0.0;
  constexpr std::int64_t kTicksPerDay = 864000000000;
  // One day is 86,400 s × 10^7 ticks, and integer division drops the time of day. For 1.5 days of
  // ticks: 1,296,000,000,000 / 864,000,000,000 = 1, giving 25570.0.
  return 25569.0 + static_cast<double>(ticks / kTicksPerDay);
}

double StringToDouble(const std::string& text) {
  // An empty text gives 0.0 without reaching Stod, which would raise for it.
  return text.empty() ? 0.0 : core::utils::string::Stod(text);
}

ATL::CComVariant ToVariant(const char* data, std::size_t size) {
  // The text ends at its first NUL, but all of it must convert, as before.
  const auto* nul = size == 0 ? nullptr : static_cast<const char*>(std::memchr(data, '\0', size));
  // For "ab\0c" (size 4) all four bytes are checked here, but only "ab" becomes the BSTR.
  if (nul != nullptr) babel::utf8_to_utf16le(data, size);
  BSTR text = Utf8ToBstr(data, nul != nullptr ? static_cast<std::size_t>(nul - data) : size);
  if (text == nullptr) ATL::AtlThrow(E_OUTOFMEMORY);
  ATL::CComVariant result;
  // The BSTR is placed into the variant directly, so the variant owns it without another copy.
  result.vt = VT_BSTR;
  result.bstrVal = text;
  return result;
}

ATL::CComVariant ToVariant(const std::string& text) { return ToVariant(text.data(), text.size()); }

ATL::CComVariant ToVariant(const std::optional<std::string>& text) {
  // An absent text still gives VT_BSTR, an empty string, not VT_EMPTY.
  return text ? ToVariant(*text) : ToVariant(std::string());
}

ATL::CComVariant ToVariant(const core::zendra::document::DocumentId& id) { return ToVariant(id.ToString()); }

ATL::CComVariant ToVariant(double value) {
  // Only values below the largest double pass. Comparing NaN is false, so NaN, +inf and the
  // maximum all give VT_EMPTY.
  if (value < std::numeric_limits<double>::max()) return ATL::CComVariant(value);
  return ATL::CComVariant();
}

ATL::CComVariant ToVariant(const ATL::CComPtr<IDispatch>& object) {
  if (!object) return ATL::CComVariant();
  // The CComVariant constructor takes its own reference, which the host receives with the value.
  return ATL::CComVariant(static_cast<IDispatch*>(object));
}
