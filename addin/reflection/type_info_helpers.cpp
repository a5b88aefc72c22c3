/*
 * Reads type information through ITypeInfo and carries every failure as a ComResult.
 * FuncDescHolder owns one lent FUNCDESC together with a reference to the ITypeInfo that lent it.
 * FunctionIterator loads a fresh holder on each dereference, and FunctionRange bounds the index by
 * the type's cFuncs. FindFunction and the name listings walk that range, filter with
 * IsPropertyGetter, IsMethod and IsVisible, and read names with GetFirstName.
 */
#include "addin/reflection/type_info_helpers.h"

#include <utility>

#include "platform/oleauto.h"
#include "platform/win_error.h"

namespace addin::details {

FuncDescHolder::FuncDescHolder(ATL::CComPtr<ITypeInfo> typeInfo, FUNCDESC* description) noexcept
    : typeInfo_(std::move(typeInfo)), description_(description) {}

FuncDescHolder::FuncDescHolder(FuncDescHolder&& other) noexcept
    : typeInfo_(std::move(other.typeInfo_)), description_(std::exchange(other.description_, nullptr)) {}

FuncDescHolder& FuncDescHolder::operator=(FuncDescHolder&& other) noexcept {
  if (this != &other) {
    Reset();
    typeInfo_ = std::move(other.typeInfo_);
    description_ = std::exchange(other.description_, nullptr);
  }
  return *this;
}

FuncDescHolder::~FuncDescHolder() { Reset(); }

void FuncDescHolder::Reset() noexcept {
  // The description is returned to the ITypeInfo that lent it before that ITypeInfo's reference is
  // released.
  if (description_ != nullptr && typeInfo_) typeInfo_->ReleaseFuncDesc(description_);
  description_ = nullptr;
  typeInfo_.Release();
}

// Each dereference calls GetFuncDesc again and assigns the result to current_, which releases the
// holder loaded before; a reference taken earlier then sees the new result.
ComResult<FuncDescHolder>& FunctionIterator::operator*() {
  FUNCDESC* description = nullptr;
  HRESULT hr = typeInfo_->GetFuncDesc(index_, &description);
  if (FAILED(hr)) {
    current_ = ComFailure{hr, 0};
  } else {
    current_ = FuncDescHolder(typeInfo_, description);
  }
  return current_;
}

FunctionRange::FunctionRange(const ATL::CComPtr<ITypeInfo>& typeInfo) : typeInfo(typeInfo) {
  ComResult<TypeAttrHolder> attributes = GetTypeAttr(typeInfo);
  // When the attributes cannot be read, count stays 0 and begin equals end, so any loop over the
  // range does nothing.
  if (attributes.has_value()) count = attributes.value()->cFuncs;
}

ComResult<ATL::CComPtr<ITypeInfo>> GetObjectTypeInfo(IDispatch* object) {
  if (object == nullptr) return ComFailure{E_POINTER, 0};
  UINT count = 0;
  HRESULT hr = object->GetTypeInfoCount(&count);
  if (FAILED(hr)) return ComFailure{hr, 0};
  // An object that reports 0 type infos gives {E_FAIL, ERROR_NOT_SUPPORTED}.
  if (count < 1) return ComFailure{E_FAIL, ERROR_NOT_SUPPORTED};
  ATL::CComPtr<ITypeInfo> typeInfo;
  hr = object->GetTypeInfo(0, 0, &typeInfo);
  if (FAILED(hr)) return ComFailure{hr, 0};
  if (!typeInfo) return ComFailure{E_FAIL, 0};
  ComResult<TypeAttrHolder> attributes = GetTypeAttr(typeInfo);
  if (attributes.has_error()) return attributes.error();
  // A hidden type yields an empty result, neither a value nor an error, and callers must tell this
  // apart from a failure.
  if ((attributes.value()->wTypeFlags & TYPEFLAG_FHIDDEN) != 0) return {};
  return typeInfo;
}

ComResult<ATL::CComBSTR> GetFirstName(const FuncDescHolder& function) {
  ATL::CComBSTR name;
  UINT count = 0;
  // With room for only one name, GetNames returns the member's own name, which comes before any
  // parameter names.
  HRESULT hr = function.typeInfo()->GetNames(function->memid, &name.m_str, 1, &count);
  if (FAILED(hr) || count < 1) return ComFailure{E_FAIL, GetLastError()};
  return name;
}

bool IsPropertyGetter(const FUNCDESC& function) { return function.invkind == INVOKE_PROPERTYGET; }

// Uses a bit test rather than the equality in IsPropertyGetter, so any invkind with INVOKE_FUNC
// set counts as a method.
bool IsMethod(const FUNCDESC& function) { return (function.invkind & INVOKE_FUNC) != 0; }

bool IsVisible(const FUNCDESC& function) { return (function.wFuncFlags & FUNCFLAG_FHIDDEN) == 0; }

ComResult<FuncDescHolder> FindFunction(const ATL::CComPtr<ITypeInfo>& typeInfo, BSTR name,
                                       bool (*kind)(const FUNCDESC&)) {
  FunctionRange range(typeInfo);
  for (FunctionIterator at = range.begin(), end = range.end(); !(at == end); ++at) {
    ComResult<FuncDescHolder>& function = *at;
    if (!function.has_value()) continue;
    ComResult<ATL::CComBSTR> candidate = GetFirstName(function.value());
    if (!candidate.has_value()) continue;
    // Flags 0 makes the comparison case-sensitive; for example "Count" does not match "count".
    if (VarBstrCmp(name, candidate.value().m_str, LOCALE_USER_DEFAULT, 0) != VARCMP_EQ) continue;
    if (!kind(*function.value().get()) || !IsVisible(*function.value().get())) continue;
    // Moves the holder out of the iterator's current_, so destroying current_ afterwards gives
    // nothing back.
    return std::move(function.value());
  }
  return {};
}

std::u16string VarTypeName(VARTYPE vt) {
  static constexpr const char16_t* kLow[] = {
      nullptr,        u"VT_NULL",  u"VT_I2",      u"VT_I4",      u"VT_R4",       u"VT_R8",
      u"VT_CY",       u"VT_DATE",  u"VT_BSTR",    u"VT_DISPATCH", u"VT_ERROR",   u"VT_BOOL",
      u"VT_VARIANT",  u"VT_UNKNOWN", u"VT_DECIMAL", nullptr,     u"VT_I1",       u"VT_UI1",
      u"VT_UI2",      u"VT_UI4",   u"VT_I8",      u"VT_UI8",     u"VT_INT",      u"VT_UINT",
      u"VT_VOID",     u"VT_HRESULT", u"VT_PTR",   u"VT_SAFEARRAY", u"VT_CARRAY", u"VT_USERDEFINED",
      u"VT_LPSTR",    u"VT_LPWSTR",
  };
  static constexpr const char16_t* kRecord[] = {u"VT_RECORD", u"VT_INT_PTR", u"VT_UINT_PTR"};
  static constexpr const char16_t* kStorage[] = {
      u"VT_FILETIME",      u"VT_BLOB",     u"VT_STREAM", u"VT_STORAGE", u"VT_STREAMED_OBJECT",
      u"VT_STORED_OBJECT", u"VT_BLOB_OBJECT", u"VT_CF",  u"VT_CLSID",   u"VT_VERSIONED_STREAM",
  };
  const char16_t* name = nullptr;
  // For example, vt 8 picks kLow[8], "VT_BSTR", and vt 37 picks kRecord[1], "VT_INT_PTR"; vt 0 and
  // vt 15 hit null entries and give "".
  if (vt < 32) {
    name = kLow[vt];
  } else if (vt >= 36 && vt <= 38) {
    name = kRecord[vt - 36];
  } else if (vt >= 64 && vt <= 73) {
    name = kStorage[vt - 64];
  } else {
    // Only exact values match here, so a type combined with a flag, such as VT_ARRAY | VT_BSTR,
    // gives "".
    switch (vt) {
      case 0xFFF: name = u"VT_BSTR_BLOB"; break;
      case 0x1000: name = u"VT_VECTOR"; break;
      case 0x2000: name = u"VT_ARRAY"; break;
      case 0x4000: name = u"VT_BYREF"; break;
      case 0x8000: name = u"VT_RESERVED"; break;
      case 0xFFFF: name = u"VT_ILLEGAL"; break;
      default: break;
    }
  }
  return name != nullptr ? std::u16string(name) : std::u16string();
}

}  // namespace addin::details
