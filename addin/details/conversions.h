#pragma once

// The conversions of arguments and results at the COM boundary. Inside the
// system text is UTF-8; the host's is UTF-16 in BSTRs and VARIANTs. None of
// these helpers catches anything: failures reach the member's catch-all.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/atl/atlcomcli.h"
#include "platform/oleauto.h"

namespace core::utils {
class DateTime;
}
namespace core::zendra::id {
class ZendraId;
class BoxId;
}  // namespace core::zendra::id
namespace core::zendra::document {
class DocumentId;
}

// Text.

// The UTF-8 form of the BSTR's characters, embedded NULs kept; null gives "".
std::string FromBstr(BSTR text);
// A new BSTR of the text converted from `encoding` (every caller names
// "UTF-8"), embedded NULs kept; an empty text gives an empty, non-null BSTR,
// a failed allocation a null one.
BSTR ToBstr(std::string_view text, std::string_view encoding);
BSTR ToBstr(const char* data, std::size_t size, std::string_view encoding);
// A getter's optional text: a present one converted from UTF-8, an absent one
// as a new empty BSTR. E_POINTER for a null out pointer, E_OUTOFMEMORY when
// the BSTR cannot be made, else S_OK.
HRESULT OptionalStringToBstr(BSTR* result, const std::optional<std::string>& text);
// "" for the empty id, else its text.
BSTR ZendraIdToBstr(const core::zendra::id::ZendraId& id);
// "" for the empty id, else its text, or its address form when asked.
BSTR BoxIdToBstr(const core::zendra::id::BoxId& id, bool addressForm);

// VARIANT arguments. Readers dereference VT_BYREF first.

// A copy with the reference resolved; a failing copy raises
// liberror::SystemException "Unable to deref VARIANT".
ATL::CComVariant DerefVariant(const VARIANT& value);
// VT_I4, VT_INT, VT_R4, VT_R8 and VT_I8; any other type raises
// E_WRONG_VARIANT_TYPE with "Unexpected VT_VARIANT: <vt>".
double VariantToDouble(const VARIANT& value);
// The string of a VARIANT that holds one (see HoldsString).
std::string VariantToString(const VARIANT& value);
// The object of a VT_DISPATCH, without a new reference; any other type raises
// E_WRONG_VARIANT_TYPE.
IDispatch* VariantToDispatch(const VARIANT& value);
// Whether the argument holds a string, directly or by reference: a decimal
// setter then takes it as text, anything else through VariantToDouble.
bool HoldsString(const VARIANT& value);

// Booleans: the host's true is -1, or 1 at host level 1.

VARIANT_BOOL ToVariantBool(bool value);
VARIANT_BOOL ToVariantBool(const std::atomic<bool>& value);
VARIANT_BOOL ToVariantBool(const std::optional<bool>& value);
bool FromVariantBool(VARIANT_BOOL value);

// Dates.

DATE ToVariantTime(const core::utils::DateTime& date);
DATE DateStringToVariantTime(const std::string& text);
// 100-ns units since 1970 as a whole day; 0 gives 0.0.
DATE TicksToVariantTime(std::int64_t ticks);

// Numbers.

// "" gives 0.0; else the longest number after leading blanks, point as the
// decimal separator, whatever the process locale. Raises
// std::invalid_argument "invalid stod argument" or
// std::out_of_range "stod argument out of range".
double StringToDouble(const std::string& text);

// VARIANT results.

// VT_BSTR of the text from UTF-8, ending at its first NUL.
ATL::CComVariant ToVariant(const std::string& text);
ATL::CComVariant ToVariant(const char* data, std::size_t size);
ATL::CComVariant ToVariant(const std::optional<std::string>& text);
ATL::CComVariant ToVariant(const core::zendra::document::DocumentId& id);
// VT_R8, or VT_EMPTY for the largest finite double (an absent value), +inf and NaN.
ATL::CComVariant ToVariant(double value);
// VT_DISPATCH with a new reference, or VT_EMPTY for null.
ATL::CComVariant ToVariant(const ATL::CComPtr<IDispatch>& object);
